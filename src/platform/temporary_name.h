// The names of the library's temporary files: ".vorpa-", twelve letters and
// digits, ".tmp". Unique by chance and created exclusively; hidden on POSIX,
// and never a name the library gives a file of its own. The last five of
// the twelve name the process that made it, so that a later run can tell a
// file that a killed process left from one still being written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorpa::platform {

std::u16string NewTemporaryName();
bool IsTemporaryName(std::u16string_view name);
// The process id a temporary name holds (modulo 36 to the fifth).
std::uint32_t CreatorOfTemporaryName(std::u16string_view name);

namespace backend {
std::uint32_t CurrentProcessId();
}  // namespace backend

}  // namespace vorpa::platform
