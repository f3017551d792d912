/*
 * Keeps the package's fixed-length opening text and reads a version number from its tail.
 * Serialize moves the bytes without judging them, so CTarArchive checks the version after a load.
 * The parser skips space, takes one sign and the longest number, and ignores whatever follows.
 */
#include "package/tar_header.h"

#include <charconv>
#include <string_view>

#include "package/archive_stream.h"

namespace vorpa {
namespace {

constexpr std::string_view kOwnHeader = "QUARNTAR 1.0";
// "QUARNTAR " takes 9 characters, so the version text starts at "1.0".
constexpr std::size_t kVersionAt = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t SkipDigits(std::string_view text, std::size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// The length of the decimal number at the start of `text`: digits, an
// optional fraction, an optional exponent that has digits; 0 for none.
std::size_t NumberLength(std::string_view text) {
  const std::size_t integer = SkipDigits(text, 0);
  std::size_t end = integer;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fraction = SkipDigits(text, end + 1);
    // A point needs a digit on either side: "5." and ".5" both have length 2, "." has 0.
    if (integer > 0 || fraction > end + 1) end = fraction;
  }
  if (end == 0) return 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t at = end + 1;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent = SkipDigits(text, at);
    // An exponent without digits is left out: "1e+" has length 1, "1e5" has 3.
    if (exponent > at) end = exponent;
  }
  return end;
}

double ParseDecimal(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  bool bNegative = false;
  // The sign is taken here because std::from_chars accepts no plus. A second sign ends the number,
  // so "+-1" gives 0.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) bNegative = text[at++] == '-';
  text.remove_prefix(at);
  const std::size_t length = NumberLength(text);
  double value = 0;
  if (length > 0) std::from_chars(text.data(), text.data() + length, value);
  return bNegative ? -value : value;
}

}  // namespace

void CTarHeader::Reset() { kOwnHeader.copy(m_achMagic.data(), kLength); }

void CTarHeader::Serialize(CArchiveStream& ar) {
  for (char& byte : m_achMagic) {
    if (ar.IsStoring()) {
      ar.PutByte(static_cast<std::uint8_t>(byte));
    } else {
      byte = static_cast<char>(ar.GetByte());
    }
  }
}

double CTarHeader::GetVersion() const {
  return ParseDecimal(std::string_view(m_achMagic.data() + kVersionAt, kLength - kVersionAt));
}

}  // namespace vorpa
