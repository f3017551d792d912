/*
 * Converts between UTF-16 and UTF-8 through one loop that pairs a decoder with an encoder, one
 * code point at a time. The strict conversions give up with nullopt at the first invalid sequence,
 * while the lossy ones put U+FFFD in its place and go on. Small helpers for white space, trimming
 * and name endings work on UTF-16 directly.
 */
#include "platform/text.h"

#include <cstdint>

namespace vorpa::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Expects a valid code point, which the decoders guarantee. U+20AC takes the three-byte branch and
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // The remaining 20 bits split into two halves of ten: U+1F600 leaves 0xF600, giving D83D and
    // DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Decodes one code point at text[i]; advances i. nullopt for an invalid unit.
std::optional<char32_t> NextUtf16(std::u16string_view text, size_t& i) {
  char16_t c = text[i++];
  if (IsHighSurrogate(c)) {
    if (i < text.size() && IsLowSurrogate(text[i])) {
      char16_t low = text[i++];
      return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
    }
    // Only the high surrogate has been consumed, so the unit after it is decoded on its own next
    // time.
    return std::nullopt;
  }
  if (IsLowSurrogate(c)) return std::nullopt;
  return c;
}

// Decodes one code point and advances i past at least the lead byte, even on failure, which keeps
// Convert's loop moving. The minimum is the smallest value that needs the sequence's length.
std::optional<char32_t> NextUtf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[i]);
    // The offending byte is not consumed, as it may start the next character: E2 41 turns into
    // U+FFFD and then "A" in a lossy conversion.
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
    ++i;
  }
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past the Unicode range and
  // encoded surrogates (ED A0 80 is D800).
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

template <typename Out, typename In, typename Next, typename Append>
std::optional<Out> Convert(In text, Next next, Append append, bool lossy) {
  Out out;
  // Only a first guess: UTF-8 output can need up to three bytes for each UTF-16 unit, and the
  // string then grows.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    std::optional<char32_t> cp = next(text, i);
    if (!cp) {
      if (!lossy) return std::nullopt;
      cp = kReplacement;
    }
    append(out, *cp);
  }
  return out;
}

}  // namespace

std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
  return Convert<std::string>(text, NextUtf16, AppendUtf8, false);
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  return Convert<std::u16string>(text, NextUtf8, AppendUtf16, false);
}

std::string Utf16ToUtf8Lossy(std::u16string_view text) {
  // Dereferencing is sound because Convert returns nullopt only when lossy is false.
  return *Convert<std::string>(text, NextUtf16, AppendUtf8, true);
}

std::u16string Utf8ToUtf16Lossy(std::string_view text) {
  return *Convert<std::u16string>(text, NextUtf8, AppendUtf16, true);
}

bool IsWhiteSpace(char16_t c) {
  switch (c) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    // U+2000 to U+200A count as white space; U+0085, U+00A0 and the zero-width U+200B do not.
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// Returns a copy. Text that is all white space ends with first equal to last and gives an empty
// string.
std::u16string Trim(std::u16string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsWhiteSpace(text[first])) ++first;
  while (last > first && IsWhiteSpace(text[last - 1])) --last;
  return std::u16string(text.substr(first, last - first));
}

// Only ASCII capitals in the name are folded, so the ending must be passed in lower case: "A.TXT"
// matches ".txt", but nothing matches ".TXT". An empty ending matches every name.
bool HasEndingInAnyCase(std::u16string_view name, std::u16string_view ending) {
  if (name.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    char16_t c = name[name.size() - ending.size() + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != ending[i]) return false;
  }
  return true;
}

}  // namespace vorpa::platform
