/*
 * Converts the parts of a supplement line between text and values: escaped bytes, times and type
 * names, with a check on paths besides. Each writing function has a reading one that takes back
 * only the spelling the writer makes, so a value and its text match one to one. The functions
 * share no state.
 */
#include "tool/tree_supplement_text.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace vorpa::tool::supplement {

namespace {

constexpr std::uint32_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::size_t kNanosecondDigits = 9;

// Escape and Unescape both go by this set, so a change to it alters what is written and what is
// accepted. Bytes from 0x80 up, as in UTF-8 names, compare as unsigned and stay as they are.
bool NeedsEscape(unsigned char byte) {
  return byte <= ' ' || byte == 0x7F || byte == '\\' || byte == '#' || byte == '=';
}

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

template <typename Number>
std::optional<Number> ParseDigits(std::string_view text) {
  Number value{};
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  // Leading zeros pass, which the nanoseconds need: "000000005" is 5.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Indexed by the value of NodeType, so the order has to follow the enum.
constexpr std::array<std::string_view, 4> kTypeNames = {"file", "hardlink", "symlink", "dir"};

}  // namespace

std::string Escape(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!NeedsEscape(byte)) {
      text += c;
      continue;
    }
    text += '\\';
    // Two bits, then three and three: '=' is 61, which gives 0, 7 and 5.
    text += static_cast<char>('0' + (byte >> 6));
    text += static_cast<char>('0' + ((byte >> 3) & 7));
    text += static_cast<char>('0' + (byte & 7));
  }
  return text;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c != '\\') {
      if (NeedsEscape(static_cast<unsigned char>(c))) return std::nullopt;
      bytes += c;
      continue;
    }
    // The length is tested first, so that the three digits exist before they are read. A first
    // digit above 3 would not fit a byte: "\400" is 256.
    if (text.size() - at < 4 || !IsOctalDigit(text[at + 1]) || !IsOctalDigit(text[at + 2]) ||
        !IsOctalDigit(text[at + 3]) || text[at + 1] > '3') {
      return std::nullopt;
    }
    const auto byte = static_cast<unsigned char>((text[at + 1] - '0') << 6 |
                                                 (text[at + 2] - '0') << 3 | (text[at + 3] - '0'));
    // One spelling per byte, so that equal records are equal lines.
    if (!NeedsEscape(byte)) return std::nullopt;
    bytes += static_cast<char>(byte);
    at += 3;
  }
  return bytes;
}

std::string FormatTime(const NodeTime& time) {
  std::string fraction = std::to_string(time.nNanoseconds);
  // Pads on the left, so 5000000 becomes "005000000". From 1,000,000,000 up the number has ten
  // digits and the unsigned subtraction would wrap, so nNanoseconds has to stay below that.
  fraction.insert(0, kNanosecondDigits - fraction.size(), '0');
  std::string text = std::to_string(time.nSeconds);
  text += '.';
  text += fraction;
  return text;
}

std::optional<NodeTime> ParseTime(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || text.size() - point - 1 != kNanosecondDigits) {
    return std::nullopt;
  }
  const bool bNegative = !text.empty() && text.front() == '-';
  const std::string_view whole = text.substr(bNegative ? 1 : 0, point - (bNegative ? 1 : 0));
  // No leading zeros and no "-0": one spelling per time.
  if (whole.size() > 1 && whole.front() == '0') return std::nullopt;
  if (bNegative && whole == "0") return std::nullopt;
  const auto seconds = ParseDigits<std::uint64_t>(whole);
  const auto nanoseconds = ParseDigits<std::uint32_t>(text.substr(point + 1));
  constexpr auto kLargest = static_cast<std::uint64_t>(INT64_MAX);
  // The negative side reaches one second further, since INT64_MIN is -2^63 and INT64_MAX is 2^63 -
  // 1.
  if (!seconds || !nanoseconds || *nanoseconds >= kNanosecondsPerSecond ||
      *seconds > kLargest + (bNegative ? 1 : 0)) {
    return std::nullopt;
  }
  NodeTime time;
  // Negating while still unsigned avoids a signed overflow at INT64_MIN: 2 becomes 2^64 - 2, which
  // converts to -2.
  time.nSeconds =
      bNegative ? static_cast<std::int64_t>(0 - *seconds) : static_cast<std::int64_t>(*seconds);
  time.nNanoseconds = *nanoseconds;
  return time;
}

std::string_view TypeName(NodeType type) { return kTypeNames.at(static_cast<std::size_t>(type)); }

std::optional<NodeType> ParseTypeName(std::string_view text) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == text) return static_cast<NodeType>(i);
  }
  return std::nullopt;
}

bool IsRelativePath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash - start);
    // An empty part stands for a leading, trailing or doubled slash, as in "/a", "a/" and "a//b".
    // Whole parts are compared, so "..a" passes.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace vorpa::tool::supplement
