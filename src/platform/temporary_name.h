// The names of the library's temporary files: ".vorpa-", twelve letters and
// digits, ".tmp". Unique by chance and created exclusively; hidden on POSIX,
// and never a name the library gives a file of its own.
#pragma once

#include <string>
#include <string_view>

namespace vorpa::platform {

std::u16string NewTemporaryName();
bool IsTemporaryName(std::u16string_view name);

}  // namespace vorpa::platform
