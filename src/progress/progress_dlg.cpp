/*
 * Shows the state of a running package operation in a small window. Notifications arrive as
 * messages in WindowProc, whose handlers store a percentage and a line of text and then repaint at
 * once; OnPaint draws from those two stored values alone. The setters do nothing before Create has
 * succeeded. Registration for notifications begins near the end of Create and ends in OnDestroy,
 * so a destroyed window can be created again and starts from 0 and an empty text.
 */
#include "progress/progress_dlg.h"

#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/text.h"
#include "progress/progress_paint.h"
#include "progress/progress_texts.h"

namespace vorpa {

namespace pt = progress_texts;
using platform::LParam;
using platform::LResult;
using platform::WParam;

CProgressDlg::~CProgressDlg() {
  // May repeat what OnDestroy did, or run for an object that never had a window.
  NotifyUnregister(this);
  // Destroyed here rather than by the base, so that our WM_DESTROY handling
  // still runs and the desktop is released before m_wndDesktop goes.
  if (GetSafeHwnd()) DestroyWindow();
}

// The fields must stay in this order, which is the memory layout of a Win32 dialog template. The
// size of 1 by 1 does not last: Create sets the outer size in pixels.
platform::DialogTemplateBuffer CProgressDlg::BuildTemplate() {
  platform::DialogTemplateBuffer buffer;
  platform::CDialogTemplateWriter(buffer)
      .Dword(platform::kWsPopup | platform::kWsCaption | platform::kDs3dLook |
             platform::kDsAbsAlign)  // style: hidden, no system menu, no font
      .Dword(0)                      // extended style
      .Word(0)                       // items
      .Word(0)                       // x
      .Word(0)                       // y
      .Word(1)                       // width, dialog units
      .Word(1)                       // height
      .Word(0)                       // menu: none
      .Word(0)                       // class: the standard dialog class
      .Word(0);                      // title: empty
  return buffer;
}

bool CProgressDlg::Create() {
  if (GetSafeHwnd()) return false;
  const platform::DialogTemplateBuffer dialogTemplate = BuildTemplate();
  // Fails without a desktop window, before anything has been created or registered.
  if (!m_wndDesktop.Attach(platform::GetDesktopWindow())) return false;
  if (!CreateIndirect(dialogTemplate.bytes, &m_wndDesktop)) {
    m_wndDesktop.Detach();  // so that a later Create can attach it again
    return false;
  }
  const platform::WindowHandle hWnd = GetSafeHwnd();
  platform::SetWindowCaption(hWnd, pt::kCaption);
  // kSwpNoMove makes the two zeros for the position irrelevant. The size has to be final before
  // CenterWindow works out the position from it.
  platform::SetWindowPos(hWnd, platform::kHwndTop, 0, 0, kOuterWidth, kOuterHeight,
                         platform::kSwpNoMove);
  platform::CenterWindow(hWnd, m_wndDesktop.GetSafeHwnd());
  // Reset before registering, so that these lines cannot wipe out what a first notification has
  // set.
  m_nPercent = 0;
  m_strText.clear();
  for (std::uint32_t id : kAllNotifications) NotifyRegister(this, id);
  platform::ShowWindow(hWnd, platform::kSwShow);
  return true;
}

// A value out of range is not clamped: 101 leaves the earlier percentage standing and repaints
// nothing, even with bRedraw.
void CProgressDlg::SetPercent(int percent, bool bRedraw) {
  if (!GetSafeHwnd() || percent < 0 || percent > 100) return;
  m_nPercent = percent;
  if (bRedraw) Redraw();
}

void CProgressDlg::SetText(std::u16string_view text, bool bRedraw) {
  if (!GetSafeHwnd()) return;
  m_strText = platform::Trim(text);
  if (bRedraw) Redraw();
}

void CProgressDlg::Redraw() {
  const platform::WindowHandle hWnd = GetSafeHwnd();
  if (!platform::IsWindow(hWnd)) return;
  // No erasing is asked for, because PaintProgress fills the background itself. UpdateWindow then
  // paints without waiting for the message loop, so the bar moves even while the thread is busy.
  platform::InvalidateRect(hWnd, nullptr, false);
  platform::UpdateWindow(hWnd);
}

LResult CProgressDlg::WindowProc(std::uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case platform::kWmPaint: OnPaint(); return 0;
    case platform::kWmDestroy: OnDestroy(); return 0;
    case platform::kWmTimer: OnTimer(wParam); return 0;
    case WM_BZ_PACK_PROGRESS: OnProgress(wParam, lParam, pt::kPacking); return 0;
    case WM_BZ_PACK_DONE: OnDone(pt::kPacked); return 0;
    case WM_BZ_UNPACK_PROGRESS: OnProgress(wParam, lParam, pt::kUnpacking); return 0;
    case WM_BZ_UNPACK_DONE: OnDone(pt::kUnpacked); return 0;
    case WM_TAR_FILE_ADDED: OnFile(wParam, pt::kAddedSuffix); return 0;
    case WM_TAR_FILE_EXTRACTED: OnFile(wParam, pt::kExtractedSuffix); return 0;
    case WM_BZ_ERROR: OnError(wParam); return 0;
    default: return CDialog::WindowProc(message, wParam, lParam);
  }
}

void CProgressDlg::OnPaint() {
  const platform::WindowHandle hWnd = GetSafeHwnd();
  const auto canvas = platform::BeginWindowPaint(hWnd);
  // The outer rectangle, not the client area: PaintProgress subtracts the frame and caption
  // itself.
  platform::Rect window;
  if (!canvas || !platform::GetWindowRect(hWnd, window)) return;
  PaintProgress(*canvas, window, m_nPercent, m_strText);
}

void CProgressDlg::OnDestroy() {
  CDialog::WindowProc(platform::kWmDestroy, 0, 0);
  // The desktop is only borrowed. Left attached, it would be taken for a window of our own by the
  // destructor of m_wndDesktop, and the next Create would fail in Attach.
  m_wndDesktop.Detach();
  NotifyUnregister(this);
}

void CProgressDlg::OnTimer(std::uintptr_t id) {
  // Window timers repeat until killed, so this makes the reset happen once. The text stays; only
  // the bar goes back.
  platform::KillWindowTimer(GetSafeHwnd(), id);
  SetPercent(0, true);
}

void CProgressDlg::OnProgress(WParam wParam, LParam lParam, std::u16string_view text) {
  const auto total = static_cast<std::uint32_t>(wParam);
  const auto done = static_cast<std::int32_t>(lParam);
  // Without a usable percentage the bar keeps its place while the text still changes. A total of
  // 200 with 50 done gives 25. Both setters pass false so that one Redraw covers them.
  if (const auto percent = pt::PercentOf(total, done)) SetPercent(*percent, false);
  SetText(text, false);
  Redraw();
}

void CProgressDlg::OnDone(std::u16string_view text) {
  SetPercent(100, false);
  SetText(text, false);
  Redraw();
  platform::SetWindowTimer(GetSafeHwnd(), kResetTimer, kResetMilliseconds);
}

void CProgressDlg::OnFile(WParam wParam, std::u16string_view suffix) {
  // wParam is the address of a path, read only during this call; the window keeps a text of its
  // own.
  const std::u16string text = pt::FileText(reinterpret_cast<const char16_t*>(wParam), suffix);
  SetPercent(0, false);
  SetText(text, false);
  Redraw();
}

// The codec sends the address of its own text; 1 and 2 are the generic
// codes; null says nothing.
void CProgressDlg::OnError(WParam wParam) {
  if (wParam == 0) return;
  SetText(pt::ErrorText(wParam), true);
}

}  // namespace vorpa
