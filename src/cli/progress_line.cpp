#include "cli/progress_line.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "cli/entry_text.h"
#include "cli/progress_words.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/text.h"
#include "progress/progress_texts.h"

namespace vorpa::cli {
namespace {

constexpr auto kMinimumInterval = std::chrono::milliseconds(50);
constexpr int kBarCells = 24;

// A percentage outside 0..100 fills the bar to its nearer end.
std::string Bar(int percent) {
  const auto filled = static_cast<size_t>(std::clamp(percent, 0, 100) * kBarCells / 100);
  std::string bar = "[";
  bar.append(filled, '#');
  bar.append(static_cast<size_t>(kBarCells) - filled, '.');
  return bar + "]";
}

int CodePoints(const std::string& text) {
  int count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The last `columns` code points of `text`.
std::string TailColumns(const std::string& text, int columns) {
  int skip = CodePoints(text) - columns;
  size_t i = 0;
  while (skip > 0 && i < text.size()) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    --skip;
  }
  return text.substr(i);
}

// Cuts `text` to `columns` code points, so the line never wraps.
std::string FitColumns(const std::string& text, int columns) {
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen++ == columns) return text.substr(0, i);
  }
  return text;
}

// A long name gives way first: its start is dropped, so that the bar and the
// text stay in view; where not even its last few letters fit, all of it.
std::string FitName(const std::string& name, int room) {
  constexpr int kMinimum = 12;
  if (CodePoints(name) <= room) return name;
  if (room < kMinimum) return {};
  return "..." + TailColumns(name, room - 3);
}

// A phase's word: its text up to the colon that begins its counts.
std::string_view PhaseOf(std::string_view text) { return text.substr(0, text.find(':')); }

}  // namespace

CProgressLine::CProgressLine(Options options) : m_options(std::move(options)) {}

CProgressLine::~CProgressLine() {
  NotifyUnregister(this);
  DestroyWindow();
}

bool CProgressLine::Attach() {
  if (!GetSafeHwnd() && !CreateMessageWindow()) return false;
  for (std::uint32_t id : kAllNotifications) NotifyRegister(this, id);
  return true;
}

void CProgressLine::Begin(const std::string& verb, const std::string& name) {
  m_strVerb = verb;
  m_strName = Visible(platform::Utf8ToUtf16Lossy(name));
  m_strText.clear();
  m_nPercent = 0;
  m_bPercentKnown = true;
  m_bFedDirectly = false;
  m_bErrorTold = false;
  m_lastDraw = {};
}

void CProgressLine::End(bool bSucceeded, const std::string& failure) {
  if (m_options.bTerminal && m_bLineShown) {
    if (bSucceeded) {
      Draw();
      m_options.sink("\n");
    } else {
      ClearLine();
    }
    m_bLineShown = false;
  }
  if (!bSucceeded && !m_bErrorTold && !failure.empty()) Tell(failure);
}

void CProgressLine::Show(const std::string& phase, std::uint64_t done, std::uint64_t total) {
  m_bFedDirectly = true;
  const std::uint64_t capped = std::min(done, total);
  const int percent = total == 0 ? 100 : static_cast<int>(capped * 100 / total);
  m_bPercentKnown = true;
  // A new phase is drawn at once, so that none passes unseen.
  Update(percent, phase, PhaseOf(phase) != PhaseOf(m_strText));
}

void CProgressLine::ShowUncounted(const std::string& phase) {
  m_bFedDirectly = true;
  m_bPercentKnown = false;
  Update(0, phase, PhaseOf(phase) != PhaseOf(m_strText));
}

platform::LResult CProgressLine::WindowProc(std::uint32_t message, platform::WParam wParam,
                                            platform::LParam lParam) {
  namespace words = progress_words;
  const auto total = static_cast<std::uint32_t>(wParam);
  const auto done = static_cast<std::int32_t>(lParam);
  const auto* path = reinterpret_cast<const char16_t*>(wParam);
  switch (message) {
    case WM_BZ_PACK_PROGRESS:
      Notified(progress_texts::PercentOf(total, done).value_or(m_nPercent), words::kCompressing);
      break;
    case WM_BZ_UNPACK_PROGRESS:
      Notified(progress_texts::PercentOf(total, done).value_or(m_nPercent), words::kDecompressing);
      break;
    case WM_BZ_PACK_DONE: Update(100, words::kCompressed, true); break;
    case WM_BZ_UNPACK_DONE: Update(100, words::kDecompressed, true); break;
    case WM_TAR_FILE_ADDED:
      if (!m_bFedDirectly) Update(m_nPercent, words::Adding(path), false);
      break;
    case WM_TAR_FILE_EXTRACTED:
      if (!m_bFedDirectly) Update(m_nPercent, words::WritingFiles(path), false);
      break;
    case WM_BZ_ERROR:
      if (auto text = words::FailureWords(wParam); !text.empty()) {
        Tell(text);
        m_bErrorTold = true;
      }
      break;
    default: return platform::CWindow::WindowProc(message, wParam, lParam);
  }
  return 0;
}

// The notifications' own progress, unless the pipeline feeds the line.
void CProgressLine::Notified(int percent, const char* phase) {
  if (!m_bFedDirectly) Update(percent, phase, false);
}

void CProgressLine::Update(int percent, std::string text, bool bForce) {
  m_nPercent = percent;
  m_strText = std::move(text);
  if (!m_options.bTerminal) return;
  const auto now = m_options.clock();
  if (!bForce && m_bLineShown && now - m_lastDraw < kMinimumInterval) return;
  m_lastDraw = now;
  Draw();
}

void CProgressLine::Draw() {
  // Appended in turn: GCC 12 at -O3 takes a text put in front of a string
  // for an overlapping copy (-Wrestrict) and would stop the Release build.
  std::string status = " ";
  if (m_bPercentKnown) {
    status += Bar(m_nPercent);
    status += ' ';
    status += std::to_string(m_nPercent);
    status += "% ";
  }
  status += m_strText;
  const int width = m_options.nColumns - 1;
  const int room = width - CodePoints(m_strVerb) - 1 - CodePoints(status);
  const std::string name = FitName(m_strName, room);
  const std::string line = m_strVerb + (name.empty() ? "" : " " + name) + status;
  m_options.sink("\r\x1b[K" + FitColumns(line, width));
  m_bLineShown = true;
}

void CProgressLine::ClearLine() { m_options.sink("\r\x1b[K"); }

void CProgressLine::Tell(const std::string& line) {
  Note("vorpa: " + m_strName + ": " + line + "\n");
}

void CProgressLine::Note(const std::string& line) {
  if (line.empty()) return;
  if (m_options.bTerminal && m_bLineShown) {
    ClearLine();
    m_bLineShown = false;
  }
  m_options.sink(line);
}

}  // namespace vorpa::cli
