// How a folder's file system tells names apart: where "A.txt" and "a.txt"
// are one file, a restore that wrote both would keep only the later.
#pragma once

#include <string>
#include <string_view>

namespace vorpa::platform {

// Whether names in `folder` that differ only in case name the same file
// (Windows: yes; POSIX: no, as its usual file systems).
bool FolderIgnoresCase(const std::u16string& folder);

// `name` with each unit in upper case, as a file system that ignores case
// compares names (one unit for one, so lengths stay).
std::u16string UpperCaseName(std::u16string_view name);

}  // namespace vorpa::platform
