// A bzip2 reader that is not ours, to check what the library writes: the
// bzip2 tool on POSIX, libbz2 itself inside the test process on Windows
// (there is no bzip2 tool to call there).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorpa::test {

// The bytes `file` decompresses to, its streams one after the other;
// nullopt when it is missing, damaged, truncated or no bzip2 file at all.
std::optional<std::string> DecompressWithReference(const std::filesystem::path& file);

// Whether `file` is a whole, valid bzip2 file.
bool IsCompleteBzip2File(const std::filesystem::path& file);

}  // namespace vorpa::test
