// What compress and uncompress write for one operand, decided before
// anything is created: the output's name, or why the operand is refused
// (an existing output without -f, a name already ending in .bz2, an input
// that is no bzip2 stream, a name an output cannot be derived from).
// The operand "-" reads standard input and writes where -c or -o say.
#pragma once

#include <string>

#include "cli/command_line.h"

namespace vorpa::cli {

struct FileDecision {
  std::u16string target;         // the output file
  std::string refusal;           // "PATH: reason", naming the path at fault; empty unless refused
  bool bStandardOutput = false;  // -c: no file written
  bool bStandardInput = false;   // the operand "-"
};

FileDecision DecideFileOutput(const CommandLine& line, const std::u16string& source);

}  // namespace vorpa::cli
