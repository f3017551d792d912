// The progress window of the package operations: a modeless dialog built
// from a template in memory, with a bar and one line of text, fed by the
// seven notifications. The user can neither close it nor act on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialog.h"
#include "platform/dialog_template.h"

namespace vorpa {

class CProgressDlg : public platform::CDialog {
 public:
  static constexpr int kOuterWidth = 300;
  static constexpr int kOuterHeight = 45;
  static constexpr std::uintptr_t kResetTimer = 1;
  static constexpr std::uint32_t kResetMilliseconds = 250;

  CProgressDlg() = default;
  ~CProgressDlg() override;

  // Creates, sizes, centres on the desktop, registers and shows the window.
  // False when it exists already or cannot be made (no display): then
  // nothing is registered.
  bool Create();

  // 0..100 with a window; anything else is ignored.
  void SetPercent(int percent, bool bRedraw);
  // Stored without white space at either end; ignored without a window.
  void SetText(std::u16string_view text, bool bRedraw);
  // Repaints the whole client area at once, if the window exists.
  void Redraw();

  // The template the window is made from, field by field.
  static platform::DialogTemplateBuffer BuildTemplate();

  int GetPercent() const { return m_nPercent; }
  const std::u16string& GetText() const { return m_strText; }

 protected:
  platform::LResult WindowProc(std::uint32_t message, platform::WParam wParam,
                               platform::LParam lParam) override;
  // Enter, Escape and a close request leave the window as it is.
  void OnOK() override {}
  void OnCancel() override {}

 private:
  void OnPaint();
  void OnDestroy();
  void OnTimer(std::uintptr_t id);
  void OnProgress(platform::WParam wParam, platform::LParam lParam, std::u16string_view text);
  void OnDone(std::u16string_view text);
  void OnFile(platform::WParam wParam, std::u16string_view suffix);
  void OnError(platform::WParam wParam);

  platform::CWindow m_wndDesktop;
  int m_nPercent = 0;
  std::u16string m_strText;
};

}  // namespace vorpa
