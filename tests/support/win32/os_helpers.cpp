/*
 * Points the TMP variable at a folder for the life of an object and sets a file's access and write
 * times through Win32. The constructor keeps the old value and the destructor writes it back, so
 * nested objects must end in reverse order.
 */
#include "support/os_helpers.h"

#include <windows.h>

namespace vorpa::test {
namespace {

constexpr const wchar_t* kTmp = L"TMP";

FILETIME FileTimeOf(std::int64_t seconds) {
  // 100 ns units since 1601-01-01 UTC.
  const auto ticks = static_cast<std::uint64_t>(seconds + 11'644'473'600LL) * 10'000'000ULL;
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

CScopedTempFolder::CScopedTempFolder(const std::filesystem::path& folder) {
  const DWORD length = ::GetEnvironmentVariableW(kTmp, nullptr, 0);
  if (length > 0) {
    std::wstring previous(length, L'\0');
    // The first call counts the terminating null and the second does not: for "C:\T" they give 5
    // and 4, so this drops the spare character.
    previous.resize(::GetEnvironmentVariableW(kTmp, previous.data(), length));
    m_previous = std::move(previous);
  }
  ::SetEnvironmentVariableW(kTmp, folder.c_str());
}

// Without a saved value the null pointer deletes the variable again.
CScopedTempFolder::~CScopedTempFolder() {
  ::SetEnvironmentVariableW(kTmp, m_previous ? m_previous->c_str() : nullptr);
}

void SetFileTimes(const std::filesystem::path& file, std::int64_t accessTime,
                  std::int64_t writeTime) {
  const HANDLE handle =
      ::CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  const FILETIME access = FileTimeOf(accessTime);
  const FILETIME write = FileTimeOf(writeTime);
  ::SetFileTime(handle, nullptr, &access, &write);
  ::CloseHandle(handle);
}

}  // namespace vorpa::test
