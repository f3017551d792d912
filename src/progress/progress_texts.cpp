/*
 * Turns the raw values of notifications into a percentage or a German display text, keeping no
 * state.
 */
#include "progress/progress_texts.h"

#include <cmath>

namespace vorpa::progress_texts {

std::optional<int> PercentOf(std::uint32_t total, std::int32_t done) {
  // Avoids the division by zero; an unknown total shows an empty bar.
  if (total == 0) return 0;
  const double ratio = static_cast<double>(done) / static_cast<double>(total);
  // Truncated first, then checked: -1 of 1000 is 0 %, 1004 of 1000 is 100 %.
  const double percent = std::trunc(ratio * 100.0);
  if (percent < 0.0 || percent > 100.0) return std::nullopt;
  return static_cast<int>(percent);
}

std::u16string FileText(const char16_t* path, std::u16string_view suffix) {
  // A null path leaves just the prefix and suffix. A path without a backslash is used whole.
  std::u16string_view name = path ? std::u16string_view(path) : std::u16string_view();
  const size_t last = name.find_last_of(u'\\');
  if (last != std::u16string_view::npos) name.remove_prefix(last + 1);
  std::u16string text(kFilePrefix);
  text.append(name).append(suffix);
  return text;
}

std::u16string ErrorText(platform::WParam wParam) {
  switch (wParam) {
    case 0: return {};
    case 1: return kPackError;
    case 2: return kUnpackError;
    // Any other value is read as the address of a null-terminated text and copied.
    default: return reinterpret_cast<const char16_t*>(wParam);
  }
}

}  // namespace vorpa::progress_texts
