// The tool's commands by name: their operands, and the command a foreign or
// mistyped word most likely meant.
#pragma once

#include <cstddef>
#include <string>

#include "cli/command_line.h"

namespace vorpa::cli {

constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

struct CommandWord {
  Command command;
  const char* name;
  std::size_t nMinimum;
  std::size_t nMaximum;
  const char* operandsText;  // as the usage shows them
  const char* summary;
};

inline constexpr CommandWord kCommandWords[] = {
    {Command::kCompress, "compress", 1, kAnyCount, "FILE...", "Write FILE.bz2 next to each FILE."},
    {Command::kUncompress, "uncompress", 1, kAnyCount, "FILE...",
     "Write each FILE less its .bz2 ending."},
    {Command::kBackup, "backup", 2, 2, "FOLDER TARGET",
     "Pack the files below FOLDER into TARGET.pak.bz2."},
    {Command::kRestore, "restore", 2, kAnyCount, "ARCHIVE FOLDER [MEMBER...]",
     "Write the files of ARCHIVE, or only the MEMBERs, below FOLDER."},
    {Command::kList, "list", 1, kAnyCount, "ARCHIVE [MEMBER...]",
     "List the entries of ARCHIVE, or only the MEMBERs."},
    {Command::kVerify, "verify", 1, 2, "ARCHIVE [FOLDER]",
     "Read ARCHIVE whole; with FOLDER compare every entry with the file there."},
    {Command::kTest, "test", 1, kAnyCount, "FILE...",
     "Check that each bzip2 FILE decompresses whole; write nothing."},
};

constexpr std::size_t kNoCommand = static_cast<std::size_t>(-1);

// The index in kCommandWords, or kNoCommand.
std::size_t CommandIndexOf(const std::string& word);

}  // namespace vorpa::cli
