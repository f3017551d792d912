// File system operations by path on Win32.
#include "platform/filesystem.h"

#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/path.h"
#include "platform/temporary_name.h"
#include "platform/temporary_paths.h"
#include "platform/win32/beneath.h"
#include "platform/win32/waiting_folders.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_handle.h"

namespace vorpa::platform {
namespace {

constexpr std::int64_t kEpochIn100ns = 116444736000000000LL;  // 1601 to 1970

std::int64_t SecondsSince1970(const FILETIME& time) {
  const std::int64_t ticks = static_cast<std::int64_t>(
      static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
  if (ticks == 0) return 0;  // not reported
  const std::int64_t since = ticks - kEpochIn100ns;
  // Floor division, so that times before 1970 round down as on POSIX.
  return since >= 0 ? since / 10000000 : -((-since + 9999999) / 10000000);
}

void Fill(FileStatus& status, DWORD attributes, DWORD sizeHigh, DWORD sizeLow,
          const FILETIME& creation, const FILETIME& lastWrite, const FILETIME& lastAccess) {
  status.bIsFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.nSize = status.bIsFolder ? 0 : static_cast<std::uint64_t>(sizeHigh) << 32 | sizeLow;
  status.nLastWriteTime = SecondsSince1970(lastWrite);
  status.nLastAccessTime = SecondsSince1970(lastAccess);
  status.nCreationTime = SecondsSince1970(creation);
}

// Removes `native` and, when it is a folder (not a link to one), all it holds.
void RemoveTree(const std::wstring& native) {
  const DWORD attributes = ::GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::DeleteFileW(native.c_str());
    return;
  }
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAW data{};
    win32::CWin32FindHandle search(::FindFirstFileW((native + L"\\*").c_str(), &data));
    if (search.IsValid()) {
      do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") RemoveTree(native + L"\\" + name);
      } while (::FindNextFileW(search.Get(), &data));
    }
  }
  ::RemoveDirectoryW(native.c_str());
}

std::wstring WithNativeSeparator(std::wstring path) {
  if (path.empty() || !win32::IsSeparator(path.back())) path += L'\\';
  return path;
}

}  // namespace

namespace win32 {

bool StatusOfHandle(void* handle, FileStatus& status) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(static_cast<HANDLE>(handle), &info)) return false;
  status = FileStatus{};
  Fill(status, info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, info.ftCreationTime,
       info.ftLastWriteTime, info.ftLastAccessTime);
  const std::uint64_t ticks = static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime)
                                  << 32 |
                              info.ftLastWriteTime.dwLowDateTime;
  status.nLastWriteNanoseconds = static_cast<std::uint32_t>(ticks % 10000000 * 100);
  status.bIsSpecial = ::GetFileType(static_cast<HANDLE>(handle)) != FILE_TYPE_DISK;
  status.nLinks = info.nNumberOfLinks;
  status.nDevice = info.dwVolumeSerialNumber;
  status.nFileIndex = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return true;
}

}  // namespace win32

namespace backend {

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::GetCurrentProcessId()); }

void RemoveTemporaryPath(const std::u16string& path, TemporaryKind kind) {
  auto native = win32::ToFileSystemPath(path);
  if (!native) return;
  if (kind == TemporaryKind::kFile) {
    ::DeleteFileW(native->c_str());
    return;
  }
  while (native->size() > 3 && win32::IsSeparator(native->back())) native->pop_back();
  RemoveTree(*native);
}

}  // namespace backend

bool GetFileStatus(const std::u16string& path, FileStatus& status) {
  // A search would take wildcards as patterns: another file's status.
  if (path.empty() || path.find_first_of(u"*?") != std::u16string::npos) return false;
  auto native = win32::ToFileSystemPath(path);
  if (!native) return false;
  // A drive's root keeps its separator ("C:" alone is the current folder there).
  while (native->size() > 1 && win32::IsSeparator(native->back()) &&
         (*native)[native->size() - 2] != L':') {
    native->pop_back();
  }
  WIN32_FIND_DATAW data{};
  win32::CWin32FindHandle search(::FindFirstFileW(native->c_str(), &data));
  if (search.IsValid()) {
    Fill(status, data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftCreationTime,
         data.ftLastWriteTime, data.ftLastAccessTime);
    return true;
  }
  // A drive's root is no entry of any folder: the search does not list it.
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (!::GetFileAttributesExW(native->c_str(), GetFileExInfoStandard, &attributes)) return false;
  Fill(status, attributes.dwFileAttributes, attributes.nFileSizeHigh, attributes.nFileSizeLow,
       attributes.ftCreationTime, attributes.ftLastWriteTime, attributes.ftLastAccessTime);
  return true;
}

bool RemoveFile(const std::u16string& path) {
  const auto native = win32::ToFileSystemPath(path);
  if (FileOperationFails(FileOperation::kRemove)) return false;
  return native && ::DeleteFileW(native->c_str()) != 0;
}

bool CreateFolder(const std::u16string& path) {
  const auto native = win32::ToFileSystemPath(path);
  return native && ::CreateDirectoryW(native->c_str(), nullptr) != 0;
}

bool CreateFolder(const std::u16string& path, int& osError) {
  const auto native = win32::ToNativePath(path);
  if (!native) {
    osError = ERROR_INVALID_NAME;
    return false;
  }
  if (::CreateDirectoryW(native->c_str(), nullptr) != 0) return true;
  osError = static_cast<int>(::GetLastError());
  return false;
}

bool CreateFolderBeneath(const std::u16string& folder, const std::u16string& relative) {
  std::wstring native;
  return win32::ResolveBeneath(folder, relative, native) &&
         ::CreateDirectoryW(native.c_str(), nullptr) != 0;
}

bool RemoveFolder(const std::u16string& path) {
  win32::ReleaseTemporaryFolder(path);
  const auto native = win32::ToFileSystemPath(path);
  return native && ::RemoveDirectoryW(native->c_str()) != 0;
}

bool CanFlushFileSystem() { return false; }

// Every file was written through as it was put in place.
bool FlushFileSystemOf(const std::u16string&) { return true; }

std::u16string EnvironmentValue(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::vector<wchar_t> value(size);
  const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
  return length == 0 || length >= size ? std::u16string() : win32::FromNative(value.data(), length);
}

// GetTempPathW answers at most 260 characters; a TMP or TEMP beyond that is
// as good a folder as any, since files are reached by their "\\?\" paths,
// and is taken from the environment in the order the system takes it.
std::u16string GetTempFolder() {
  for (const wchar_t* name : {L"TMP", L"TEMP"}) {
    const std::u16string value = EnvironmentValue(name);
    if (value.size() >= MAX_PATH) return WithSeparator(FullPathOf(value));
    if (!value.empty()) break;
  }
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return {};
  return WithSeparator(win32::FromNative(buffer, length));
}

// GetTempFileName's scheme for a folder: a prefix, four hex digits from a
// changing seed, ".tmp"; CreateDirectoryW refuses a name that exists, so the
// folder is always a new one of ours.
std::u16string CreatePrivateTempFolder() {
  const std::u16string base = GetTempFolder();
  if (base.empty()) return {};
  const auto nativeBase = win32::ToFileSystemPath(base);
  if (!nativeBase) return {};
  // What a killed run left: nobody holds it any more.
  win32::RemoveAbandonedTemporaryFolders(WithNativeSeparator(*nativeBase), L"vrp????.tmp");
  unsigned seed = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
  for (int attempt = 0; attempt < 0x10000; ++attempt, ++seed) {
    wchar_t name[16];
    ::wsprintfW(name, L"vrp%04X.tmp", seed & 0xFFFF);
    const std::wstring folder = WithNativeSeparator(*nativeBase) + name;
    const std::u16string path = win32::FromFileSystemPath(folder);
    DWORD error = 0;
    const auto create = [&] {
      if (::CreateDirectoryW(folder.c_str(), nullptr)) return true;
      error = ::GetLastError();
      return false;
    };
    if (CreateTemporaryPath(path, TemporaryKind::kFolder, create)) {
      if (win32::HoldTemporaryFolder(path)) return WithSeparator(path);
      FinishTemporaryPath(path, [] {});  // another run's sweep took it at once
      continue;
    }
    if (error != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

// A file still open inside (a package being read) keeps its name, and so the
// folder, until it closes: the folder then goes right after it.
void RemovePrivateTempFolder(const std::u16string& folder) {
  win32::RemoveTemporaryFolderWhenFree(folder);
}

std::u16string ReserveTemporaryFile(const std::u16string& folder) {
  const std::u16string base = FullPathOf(folder.empty() ? u".\\" : WithSeparator(folder));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::u16string path = WithSeparator(base) + NewTemporaryName();
    const auto native = win32::ToFileSystemPath(path);
    if (!native) return {};
    DWORD error = 0;
    const auto create = [&] {
      const HANDLE file = ::CreateFileW(native->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return false;
      }
      ::CloseHandle(file);
      return true;
    };
    if (CreateTemporaryPath(path, TemporaryKind::kFile, create)) return path;
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

bool RemoveTemporaryFile(const std::u16string& path) {
  bool bRemoved = false;
  FinishTemporaryPath(path, [&] { bRemoved = RemoveFile(path); });
  return bRemoved;
}

BeneathKind InspectBeneath(const std::u16string& folder, const std::u16string& relative,
                           FileStatus& status) {
  std::wstring native;
  if (!win32::ResolveBeneath(folder, relative, native)) {
    // A level refused, or one above the last missing, a link or no folder.
    const auto nativeRelative = win32::ToNativePath(relative);
    if (!nativeRelative || !win32::CanNameLevels(*nativeRelative)) return BeneathKind::kOutside;
    return GetFileStatus(WithSeparator(folder) + relative, status) ? BeneathKind::kOutside
                                                                   : BeneathKind::kMissing;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) {
    return BeneathKind::kMissing;
  }
  Fill(status, data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftCreationTime,
       data.ftLastWriteTime, data.ftLastAccessTime);
  const bool bRegular =
      !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  return bRegular ? BeneathKind::kRegularFile : BeneathKind::kOther;
}

namespace {

// Only a process the system certainly does not know is gone: one that
// cannot be opened for want of rights still runs.
bool IsProcessGone(std::uint32_t process) {
  const HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, process);
  if (handle) {
    const bool bEnded = ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    ::CloseHandle(handle);
    return bEnded;
  }
  return ::GetLastError() == ERROR_INVALID_PARAMETER;
}

}  // namespace

void RemoveAbandonedTemporaryFiles(const std::u16string& folder) {
  const auto native = win32::ToFileSystemPath(folder.empty() ? u"." : folder);
  if (!native) return;
  std::wstring pattern = *native;
  if (!pattern.empty() && !win32::IsSeparator(pattern.back())) pattern += L'\\';
  const std::wstring base = pattern;
  pattern += L'*';
  WIN32_FIND_DATAW data{};
  win32::CWin32FindHandle search(::FindFirstFileW(pattern.c_str(), &data));
  if (!search.IsValid()) return;
  constexpr std::uint32_t kCreatorRange = 36u * 36u * 36u * 36u * 36u;
  const std::uint32_t self = backend::CurrentProcessId() % kCreatorRange;
  do {
    const std::u16string name = win32::FromNative(data.cFileName);
    if (!IsTemporaryName(name) || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::uint32_t creator = CreatorOfTemporaryName(name);
    if (creator == self || creator == 0 || !IsProcessGone(creator)) continue;
    RemoveTree(base + data.cFileName);  // a staged folder with all it holds
  } while (::FindNextFileW(search.Get(), &data));
}

}  // namespace vorpa::platform
