/*
 * Converts paths between the library's UTF-16 form and the UTF-8 that system calls take, and works
 * out full paths, file names and the form shown to users. The work is on the text alone: links are
 * not resolved and nothing is checked for existence. Only a relative path given to FullPathOf asks
 * the system something, the current folder. The checks of names to be created run on the result of
 * ToNativePath, so they judge the bytes the system would get.
 */
#include <unistd.h>

#include <cerrno>

#include <vector>

#include "platform/path.h"
#include "platform/posix/native_path.h"
#include "platform/text.h"

namespace vorpa::platform {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string CurrentFolder() {
  std::vector<char> buffer(4096);
  while (!::getcwd(buffer.data(), buffer.size())) {
    // Any failure but a short buffer, such as a removed current folder, gives the root, so
    // relative paths then resolve from there.
    if (errno != ERANGE) return u"\\";
    buffer.resize(buffer.size() * 2);
  }
  return Utf8ToUtf16Lossy(buffer.data());
}

}  // namespace

namespace posix {

std::optional<std::string> ToNativePath(std::u16string_view path) {
  // A zero unit would end the system call's string early: another file.
  if (path.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  auto utf8 = Utf16ToUtf8(path);
  if (!utf8) return std::nullopt;
  for (char& c : *utf8) {
    if (c == '\\') c = '/';
  }
  return utf8;
}

std::optional<std::u16string> FromNativePath(std::string_view path) {
  // A backslash is an ordinary name character on POSIX. Let through, it would read as a separator
  // and ToNativePath would turn it into '/', naming another file.
  if (path.find('\\') != std::string_view::npos) return std::nullopt;
  auto wide = Utf8ToUtf16(path);
  if (!wide) return std::nullopt;
  for (char16_t& c : *wide) {
    if (c == u'/') c = kSeparator;
  }
  return wide;
}

std::u16string ShownNameOf(std::string_view name) {
  std::u16string shown = Utf8ToUtf16Lossy(name);
  for (char16_t& c : shown) {
    if (c == u'\\') c = kShownBackslash;
  }
  return shown;
}

}  // namespace posix

bool ColonIsPathSyntax() { return false; }

std::u16string ShownPathOf(std::u16string_view path) {
  std::u16string shown(path);
  for (char16_t& c : shown) {
    if (c == kSeparator) c = u'/';
    if (c == posix::kShownBackslash) c = u'\\';
  }
  return shown;
}

int WhyNoNameBeneath(std::u16string_view relative) {
  constexpr std::size_t kNameMax = 255;  // bytes of one level on Linux file systems
  const auto native = posix::ToNativePath(relative);
  if (!native) return EILSEQ;
  std::size_t level = 0;
  for (char c : *native) {
    // Counts bytes since the last '/': "ab/cd" runs 1, 2, 0, 1, 2. A level of 128 two-byte letters
    // makes 256 and is refused, though it has only 128 UTF-16 units.
    level = c == '/' ? 0 : level + 1;
    if (level > kNameMax) return ENAMETOOLONG;
  }
  return 0;
}

bool HasTooLongLevel(std::u16string_view relative) {
  return WhyNoNameBeneath(relative) == ENAMETOOLONG;
}

bool CanNameBeneath(std::u16string_view relative) { return WhyNoNameBeneath(relative) == 0; }

std::u16string FileNameOf(std::u16string_view path) {
  const size_t last = path.find_last_of(u"\\/");
  return std::u16string(last == std::u16string_view::npos ? path : path.substr(last + 1));
}

std::u16string FullPathOf(std::u16string_view path) {
  std::u16string absolute(path);
  if (absolute.empty() || !IsSeparator(absolute.front())) {
    absolute = CurrentFolder() + kSeparator + absolute;
  }
  std::vector<std::u16string> levels;
  size_t start = 0;
  while (start <= absolute.size()) {
    size_t end = start;
    while (end < absolute.size() && !IsSeparator(absolute[end])) ++end;
    std::u16string level = absolute.substr(start, end - start);
    // ".." drops the level before it by text alone and is ignored at the root. "/a/./b/../c/"
    // leaves the levels a and c, and the separator at its end is kept.
    if (level == u"..") {
      if (!levels.empty()) levels.pop_back();
    } else if (!level.empty() && level != u".") {
      levels.push_back(std::move(level));
    }
    start = end + 1;
  }
  std::u16string full;
  for (const auto& level : levels) full += kSeparator + level;
  if (full.empty() || (!path.empty() && IsSeparator(path.back()))) full += kSeparator;
  return full;
}

}  // namespace vorpa::platform
