// The tool's commands. Each returns the process's exit status.
#pragma once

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

}  // namespace vorpa::cli
