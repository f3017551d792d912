// The restore leaves an image alone when a file of its size already lies
// where it would be written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorpa {

class CTarEntry;

// The last three characters of `name` (all of it when shorter), upper-cased,
// are "BMP", "JPG" or "PNG".
bool IsImageName(std::u16string_view name);

// `entry` is an image whose file lies in `target` with the same size. An
// entry that leads outside the target is never looked for.
bool IsImageAlreadyThere(const CTarEntry& entry, const std::u16string& target);
// The same for an entry known by its name, relative folder and size.
bool IsImageAlreadyThere(const std::u16string& name, const std::u16string& folder,
                         std::int32_t size, const std::u16string& target);

}  // namespace vorpa
