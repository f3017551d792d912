// Package bytes built by hand, independently of the library's writer, for
// foreign and hostile packages and for comparing what the writer produced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/gcc_restrict.h"

namespace vorpa::test {

// "51 55 41" -> the three bytes; spaces are ignored.
inline std::string Hex(std::string_view text) {
  std::string bytes;
  // -1 means that no first digit is waiting. For "51" the 5 waits here until the 1 comes, and 5 <<
  // 4 | 1 gives 0x51. A single digit left at the end is dropped.
  int high = -1;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high << 4 | digit);
      high = -1;
    }
  }
  return bytes;
}

// Low byte first: 0x0102 becomes 02 01.
inline std::string Le16(std::uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string Le32(std::uint32_t value) {
  return Le16(static_cast<std::uint16_t>(value)) + Le16(static_cast<std::uint16_t>(value >> 16));
}

VORPA_BEGIN_IGNORING_GCC_RESTRICT
inline std::string LengthField(std::uint32_t length) {
  if (length < 0xFF) return std::string(1, static_cast<char>(length));
  // Stops short of 0xFFFE because that length would be written FF FE FF, the very bytes that mark
  // a wide string. 65533 is FF FD FF, and 65534 takes the long form, FF FF FF FE FF 00 00.
  if (length < 0xFFFE) return "\xFF" + Le16(static_cast<std::uint16_t>(length));
  return "\xFF\xFF\xFF" + Le32(length);
}

inline std::string WideString(std::u16string_view text) {
  // The length counts UTF-16 units, not bytes: "sub\\" is stored as 4, followed by 8 bytes.
  std::string bytes = "\xFF\xFE\xFF" + LengthField(static_cast<std::uint32_t>(text.size()));
  for (const char16_t unit : text) bytes += Le16(unit);
  return bytes;
}
VORPA_END_IGNORING_GCC_RESTRICT

inline std::string NarrowString(std::string_view text) {
  return LengthField(static_cast<std::uint32_t>(text.size())) + std::string(text);
}

inline const std::string kOwnHeader = "QUARNTAR 1.0";

// The name and folder are held already encoded, length included, so a test can put malformed bytes
// in their place.
struct RecordBytes {
  std::string name = WideString(u"a.txt");
  std::string folder = WideString(u"");
  std::string contents;
  std::optional<std::int32_t> size;  // none: the length of `contents`
  std::uint32_t created = 1256720400, modified = 1256722200, accessed = 1256724000;

  std::string Bytes() const {
    // A given size wins over the real length, so a record can claim 4 bytes and hold 3; the
    // contents are appended whole either way.
    const std::int32_t stored = size.value_or(static_cast<std::int32_t>(contents.size()));
    return name + Le32(static_cast<std::uint32_t>(stored)) + folder + Le32(created) +
           Le32(modified) + Le32(accessed) + contents;
  }
};

// The record of a file `name` in the relative `folder`, holding `contents`.
inline RecordBytes FileRecord(std::u16string_view name, std::string contents,
                              std::u16string_view folder = u"") {
  RecordBytes record;
  record.name = WideString(name);
  record.folder = WideString(folder);
  record.contents = std::move(contents);
  return record;
}

inline std::string Package(std::initializer_list<RecordBytes> records,
                           const std::string& header = kOwnHeader) {
  // The count always matches the records given; a false one has to be put together by hand.
  std::string bytes = header + Le32(static_cast<std::uint32_t>(records.size()));
  for (const auto& record : records) bytes += record.Bytes();
  return bytes;
}

}  // namespace vorpa::test
