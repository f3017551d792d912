// A rename that never replaces what has the final name meanwhile.
#pragma once

#include <string>

namespace vorpa::platform::posix {

// Moves `from` to `to` inside `folder` only while `to` is free; false with
// errno (EEXIST for a taken name) otherwise.
bool RenameIfFree(int folder, const std::string& from, const std::string& to);

}  // namespace vorpa::platform::posix
