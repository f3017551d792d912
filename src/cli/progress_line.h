// The tool's progress display: a listener of the seven notifications that
// keeps one line on a terminal up to date, at most about 20 times a second,
// in the tool's own words, and reports failures.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/window.h"

namespace vorpa::cli {

class CProgressLine : public platform::CWindow {
 public:
  using Clock = std::function<platform::SteadyTime()>;
  using Sink = std::function<void(const std::string&)>;

  struct Options {
    bool bTerminal = false;  // draw the bar; otherwise only failures are told
    int nColumns = 80;
    Sink sink;
    Clock clock = platform::SteadyNow;
    // Nothing is drawn before an operation has run this long: where the
    // data itself may reach the terminal (standard output), a short job
    // leaves the screen to it.
    std::chrono::milliseconds firstDrawAfter{0};
  };

  explicit CProgressLine(Options options);
  ~CProgressLine() override;

  // Registers for the notifications; false without a message window.
  bool Attach();
  // The operation and file the next notifications are about.
  void Begin(const std::string& verb, const std::string& name);
  // Ends the line: on success it stays in view with its last state, on
  // failure it is cleared. A failure is then told as `failure` (whole
  // lines, naming the path at fault) or, when that is empty, in the tool's
  // words for what the notifications said about the file begun.
  void End(bool bSucceeded, const std::string& failure = {});
  // Progress fed by the tool's own pipelines, in 64-bit sizes where the
  // notifications' 32-bit counts would wrap; it replaces theirs until the
  // next Begin. `item` (the file at hand) follows the phase and is
  // shortened with the operation's name when the line is too narrow.
  void Show(const std::string& phase, std::uint64_t done, std::uint64_t total,
            const std::u16string& item = {});
  // Whole message lines (ending in a newline) through `sink` (standard
  // error by default): the bar makes way for them and comes back with the
  // next update.
  void Note(const std::string& line);
  void Note(const std::string& line, const Sink& sink);
  // Whether a notification told of a failure since Begin.
  bool HasNotifiedFailure() const { return !m_strNotifiedFailure.empty(); }
  // A phase whose total is not known yet (the backup's walk): no bar.
  void ShowUncounted(const std::string& phase);

 protected:
  platform::LResult WindowProc(std::uint32_t message, platform::WParam wParam,
                               platform::LParam lParam) override;

 private:
  void Update(int percent, std::string text, bool bForce, std::string item = {});
  void Notified(int percent, const char* phase);
  void Draw();
  void ClearLine();

  Options m_options;
  std::string m_strVerb;
  std::string m_strName;
  std::string m_strText;
  std::string m_strItem;
  std::string m_strDrawn;            // the line as the terminal shows it, while m_bLineShown
  std::string m_strNotifiedFailure;  // the tool's words for the last WM_BZ_ERROR
  int m_nPercent = 0;
  bool m_bPercentKnown = true;
  bool m_bFedDirectly = false;
  bool m_bLineShown = false;
  bool m_bLastStateDrawn = false;
  platform::SteadyTime m_begun{};
  platform::SteadyTime m_lastDraw{};
};

}  // namespace vorpa::cli
