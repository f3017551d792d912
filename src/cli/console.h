// Where the tool writes: results to standard output, the progress line and
// messages to standard error (silenced by --quiet).
#pragma once

#include <string>

#include "cli/progress_line.h"

namespace vorpa::cli {

void WriteStdout(const std::string& text);
void WriteStderr(const std::string& text);
// The process's last words (as an interrupt ends it): nothing written
// afterwards reaches the terminal.
void WriteLastStderr(const std::string& text);

// A progress line on standard error: drawn when it is a terminal unless
// `bQuiet` or `bNoProgress`; failures are always told. With
// `bDataOnStandardOutput` it waits a second before it is first drawn.
CProgressLine::Options ProgressOptions(bool bQuiet, bool bNoProgress = false,
                                       bool bDataOnStandardOutput = false);

// A whole line (ending in a newline) on standard error unless `bQuiet`.
void Tell(bool bQuiet, const std::string& line);

// "vorpa: NAME: TEXT" on standard error (NAME made Visible): why something
// failed, which -q does not silence.
void TellFailure(const std::string& name, const std::string& text);

}  // namespace vorpa::cli
