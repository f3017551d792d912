/*
 * Turns a caller's C string into an owned copy, reading null as empty.
 */
#include "interface/arguments.h"

#include "platform/text.h"

namespace vorpa {

std::u16string CopyArgument(const char16_t* text) { return text ? std::u16string(text) : u""; }

std::u16string TrimmedArgument(const char16_t* text) { return platform::Trim(CopyArgument(text)); }

}  // namespace vorpa
