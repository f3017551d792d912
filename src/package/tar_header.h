// The 12 bytes that open every package: "QUARNTAR 1.0". Package layer.
#pragma once

#include <array>
#include <cstddef>

namespace vorpa {

class CArchiveStream;

class CTarHeader {
 public:
  static constexpr std::size_t kLength = 12;

  CTarHeader() { Reset(); }

  void Reset();
  // Storing puts the 12 bytes one at a time; loading replaces all of them.
  void Serialize(CArchiveStream& ar);
  // Bytes 9 to 11 read as a decimal number, as the C library's conversion
  // would in the "C" locale; 0 when they hold none.
  double GetVersion() const;
  // The one version this library reads and writes.
  bool HasSupportedVersion() const { return GetVersion() == 1.0; }

  const std::array<char, kLength>& GetBytes() const { return m_achMagic; }

 private:
  std::array<char, kLength> m_achMagic;
};

}  // namespace vorpa
