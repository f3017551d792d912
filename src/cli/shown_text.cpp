/*
 * Turns paths and words into printable UTF-8 and builds the tool's message lines from them. The
 * replacing is done in one place, on UTF-16 units, so UTF-8 input is decoded first and encoded
 * again afterwards.
 */
#include "cli/shown_text.h"

#include "platform/path.h"
#include "platform/text.h"

namespace vorpa::cli {
namespace {

// 0x1F, 0x7F and 0x9F count as controls; 0x20 and 0xA0 do not.
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

std::string Visible(std::u16string_view text) {
  std::u16string shown(text);
  for (char16_t& unit : shown) {
    if (IsControl(unit)) unit = u'?';
  }
  return platform::Utf16ToUtf8Lossy(shown);
}

std::string Visible(std::string_view utf8) { return Visible(platform::Utf8ToUtf16Lossy(utf8)); }

std::string Shown(std::u16string_view path) { return Visible(platform::ShownPathOf(path)); }

std::string MessageLine(std::string_view path, std::string_view what) {
  std::string line = "vorpa: ";
  line += Visible(path);
  line += ": ";
  // `what` goes in unfiltered, so the caller passes text that is already printable.
  line += what;
  line += '\n';
  return line;
}

std::string MessageLine(std::u16string_view path, std::string_view what) {
  return MessageLine(Shown(path), what);
}

}  // namespace vorpa::cli
