// The argument rules every export applies first: copy, null as empty, trim.
#pragma once

#include <string>

namespace vorpa {

// The caller's string as given; empty for a null pointer.
std::u16string CopyArgument(const char16_t* text);
// The trimmed copy.
std::u16string TrimmedArgument(const char16_t* text);

}  // namespace vorpa
