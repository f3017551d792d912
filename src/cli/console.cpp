/*
 * Passes the tool's text on to the platform's standard streams and settles how a progress line
 * behaves on standard error.
 */
#include "cli/console.h"

#include "cli/shown_text.h"
#include "platform/standard_text.h"
#include "platform/terminal.h"

namespace vorpa::cli {

void WriteStdout(const std::string& text) { platform::WriteStandardOutputText(text); }

void WriteStderr(const std::string& text) { platform::WriteStandardErrorText(text); }

void WriteLastStderr(const std::string& text) { platform::WriteLastStandardErrorText(text); }

CProgressLine::Options ProgressOptions(bool bQuiet, bool bNoProgress, bool bDataOnStandardOutput) {
  CProgressLine::Options options;
  if (bDataOnStandardOutput) options.firstDrawAfter = std::chrono::seconds(1);
  // False under bQuiet or bNoProgress even on a real terminal; the width is then not asked for,
  // and 80 columns stand in.
  options.bTerminal = !bQuiet && !bNoProgress && platform::IsStandardErrorTerminal();
  options.nColumns = options.bTerminal ? platform::StandardErrorColumns() : 80;
  // The progress line and the messages share this one way out to standard error.
  options.sink = WriteStderr;
  return options;
}

void Tell(bool bQuiet, const std::string& line) {
  if (!bQuiet) WriteStderr(line);
}

void TellFailure(const std::string& name, const std::string& text) {
  WriteStderr(MessageLine(name, text));
}

}  // namespace vorpa::cli
