// The four operations behind the exports, as C++: result codes, no exception.
#pragma once

#include <cstdint>

namespace vorpa {

std::int32_t RunCompressFile(const char16_t* path) noexcept;
std::int32_t RunUncompressFile(const char16_t* path) noexcept;
std::int32_t RunCompressTarBZip(const char16_t* folder, const char16_t* target,
                                std::uint32_t recurse) noexcept;
std::int32_t RunUncompressTarBZip(const char16_t* archive, const char16_t* folder) noexcept;

}  // namespace vorpa
