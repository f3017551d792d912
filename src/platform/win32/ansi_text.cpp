// 8-bit package strings in the system's ANSI code page.
#include <vector>

#include "platform/text.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform {

std::u16string AnsiToWide(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int needed = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) {
    // Not expected for a single-byte page; keep every byte rather than none.
    std::u16string wide;
    for (char c : text) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return wide;
  }
  std::vector<wchar_t> wide(static_cast<std::size_t>(needed));
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), needed);
  return win32::FromNative(wide.data(), wide.size());
}

}  // namespace vorpa::platform
