// The tool's commands. Each returns the process's exit status.
#pragma once

#include "cli/bzip2_command_line.h"
#include "cli/command_line.h"

namespace vorpa::cli {

// Exit statuses of list and verify.
constexpr int kArchiveSound = 0;
constexpr int kDifferencesFound = 1;
constexpr int kArchiveUnreadable = 2;
constexpr int kUsageError = 64;

int RunFileCommand(const CommandLine& line);  // compress, uncompress
int RunBackup(const CommandLine& line);
int RunRestore(const CommandLine& line);
int RunList(const CommandLine& line);
int RunVerify(const CommandLine& line);
int RunTest(const CommandLine& line);  // 0, or 2 when a file does not decompress whole

// bzip2's command line: 0, 1 (the environment), 2 (corrupt input), 3
// (internal), the highest of all operands.
int RunBzip2Face(const Bzip2CommandLine& line);

}  // namespace vorpa::cli
