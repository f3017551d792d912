// Files on Win32: the OS enforces the share modes itself, between handles of
// this process and against every other process alike.
#include "platform/file.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/beneath_folders.h"
#include "platform/file_faults.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/temporary_name.h"
#include "platform/temporary_paths.h"
#include "platform/text.h"
#include "platform/win32/beneath.h"
#include "platform/win32/file_backend.h"
#include "platform/win32/waiting_folders.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform {
namespace {

DWORD ShareFlags(ShareMode share) {
  switch (share) {
    case ShareMode::kNone: return 0;
    case ShareMode::kRead: return FILE_SHARE_READ;
    case ShareMode::kReadWrite: return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
  return 0;
}

HANDLE NativeHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The one error translator of the backend's file class.
[[noreturn]] void Raise(const char* what, const std::u16string& path, DWORD error) {
  throw CFileException(std::string(what) + " (" + Utf16ToUtf8Lossy(path) + "): Windows error " +
                           std::to_string(error),
                       static_cast<int>(error));
}

[[noreturn]] void RaiseLast(const char* what, const std::u16string& path) {
  Raise(what, path, ::GetLastError());
}

struct OpenRequest {
  DWORD access;
  DWORD creation;
  DWORD flags;
  ShareMode share;
};

}  // namespace

struct FileBackend {
  static bool Open(CFile& file, const std::wstring& native, std::u16string fullPath,
                   const OpenRequest& request) {
    if (FileOperationFails(FileOperation::kOpen)) {
      file.m_nLastOpenError = ERROR_GEN_FAILURE;
      return false;
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open: access denied.
    const HANDLE handle =
        ::CreateFileW(native.c_str(), request.access, ShareFlags(request.share), nullptr,
                      request.creation, FILE_ATTRIBUTE_NORMAL | request.flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      file.m_nLastOpenError = static_cast<int>(::GetLastError());
      return false;
    }
    file.m_hFile = reinterpret_cast<std::intptr_t>(handle);
    file.m_strPath = std::move(fullPath);
    NoteFileOpened();
    return true;
  }

  static bool OpenPath(CFile& file, const std::u16string& path, const OpenRequest& request) {
    file.Release();
    const auto native = win32::ToFileSystemPath(path);
    if (!native) {
      file.m_nLastOpenError = ERROR_INVALID_NAME;
      return false;
    }
    return Open(file, *native, FullPathOf(path), request);
  }
};

void CFile::Release() noexcept {
  if (m_hFile != -1) {
    ::CloseHandle(NativeHandle(std::exchange(m_hFile, -1)));
    NoteFileClosed();
    try {
      win32::RemoveFoldersFreedBy(m_strPath);
    } catch (...) {  // a folder left for a later run to remove
    }
  }
}

bool CFile::IsOpen() const { return m_hFile != -1; }

bool CFile::OpenStandardInput() {
  Release();
  HANDLE duplicate = nullptr;
  const HANDLE process = ::GetCurrentProcess();
  if (!::DuplicateHandle(process, ::GetStdHandle(STD_INPUT_HANDLE), process, &duplicate, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    m_nLastOpenError = static_cast<int>(::GetLastError());
    return false;
  }
  m_hFile = reinterpret_cast<std::intptr_t>(duplicate);
  m_strPath = u"-";
  NoteFileOpened();
  return true;
}

bool CFile::OpenForReading(const std::u16string& path, ShareMode share) {
  return FileBackend::OpenPath(*this, path, {GENERIC_READ, OPEN_EXISTING, 0, share});
}

bool CFile::CreateForWriting(const std::u16string& path, ShareMode share) {
  // CREATE_ALWAYS checks the sharing of every open handle before it
  // truncates: a file that is being read stays whole.
  return FileBackend::OpenPath(*this, path, {GENERIC_WRITE, CREATE_ALWAYS, 0, share});
}

namespace {

// Whether a level of `relative` below `folder` is a link or a junction, or
// the last is a folder or a device: what the walk passes over, not a file
// that failed.
bool MeetsNoFile(const std::u16string& folder, const std::u16string& relative) {
  auto path = win32::ToFileSystemPath(folder);
  const auto levels = win32::ToNativePath(relative);
  if (!path || !levels) return false;
  std::size_t start = 0;
  while (start <= levels->size()) {
    std::size_t end = levels->find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = levels->size();
    if (!path->empty() && !win32::IsSeparator(path->back())) *path += L'\\';
    *path += levels->substr(start, end - start);
    const DWORD attributes = ::GetFileAttributesW(path->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && win32::IsLinkAt(*path)) return true;
    if (end == levels->size()) {
      return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
    }
    start = end + 1;
  }
  return false;
}

// Whether the open handle is a regular file: on a disk, no folder, and no
// link opened as itself.
bool IsRegularFile(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
    return true;  // no tag to be had: what GetFileType says decides
  }
  if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  return !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !win32::IsLinkTag(tag.ReparseTag);
}

}  // namespace

bool CFile::OpenBeneathForReading(const std::u16string& folder, const std::u16string& relative,
                                  ShareMode share) {
  CBeneathFolders held(folder);
  return OpenBeneathForReading(held, relative, share);
}

bool CFile::OpenBeneathForReading(CBeneathFolders& folder, const std::u16string& relative,
                                  ShareMode share, LinkRule links) {
  Release();
  m_bLastOpenMetNoFile = false;
  const std::u16string& target = folder.GetTarget();
  std::wstring native;
  if (links == LinkRule::kFollow) {
    const auto joined = win32::ToFileSystemPath(target + relative);
    if (!joined) {
      m_nLastOpenError = ERROR_INVALID_NAME;
      return false;
    }
    native = *joined;
  } else if (!win32::ResolveBeneathForReading(target, relative, native)) {
    m_nLastOpenError = ERROR_ACCESS_DENIED;
    m_bLastOpenMetNoFile = MeetsNoFile(target, relative);
    return false;
  }
  // FILE_FLAG_OPEN_REPARSE_POINT: a link that appears at the last level
  // after the check is opened itself, never followed out of the folder.
  const DWORD flags = links == LinkRule::kFollow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT;
  if (!FileBackend::Open(*this, native, FullPathOf(win32::FromNative(native.c_str())),
                         {GENERIC_READ, OPEN_EXISTING, flags, share})) {
    m_bLastOpenMetNoFile = links == LinkRule::kNeverFollow && MeetsNoFile(target, relative);
    return false;
  }
  if (IsRegularFile(NativeHandle(m_hFile))) return true;
  Release();  // a device, a pipe or a link is no file of the entry
  m_nLastOpenError = ERROR_ACCESS_DENIED;
  m_bLastOpenMetNoFile = true;
  return false;
}

bool CFile::GetStatus(FileStatus& status) const {
  return m_hFile != -1 && win32::StatusOfHandle(NativeHandle(m_hFile), status);
}

namespace win32 {

bool CreateNewFile(CFile& file, const std::wstring& native, std::u16string fullPath,
                   ShareMode share) {
  return FileBackend::Open(file, native, std::move(fullPath),
                           {GENERIC_WRITE, CREATE_NEW, 0, share});
}

}  // namespace win32

std::uint64_t CFile::GetLength() const {
  if (m_hFile == -1) return 0;
  DWORD high = 0;
  const DWORD low = ::GetFileSize(NativeHandle(m_hFile), &high);
  if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return 0;
  return static_cast<std::uint64_t>(high) << 32 | low;
}

void CFile::Seek(std::uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(NativeHandle(m_hFile), distance, nullptr, FILE_BEGIN)) {
    RaiseLast("seek failed", m_strPath);
  }
}

std::size_t CFile::Read(void* buffer, std::size_t count) {
  auto* bytes = static_cast<char*>(buffer);
  if (FileOperationFails(FileOperation::kRead)) Raise("read failed", m_strPath, ERROR_READ_FAULT);
  std::size_t done = 0;
  while (done < count) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD read = 0;
    if (!::ReadFile(NativeHandle(m_hFile), bytes + done, chunk, &read, nullptr)) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;  // a pipe's writer is done
      RaiseLast("read failed", m_strPath);
    }
    if (read == 0) break;
    done += read;
  }
  return done;
}

void CFile::Write(const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  if (count > 0 && FileOperationFails(FileOperation::kWrite)) {
    Raise("write failed", m_strPath, ERROR_DISK_FULL);
  }
  while (count > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(NativeHandle(m_hFile), bytes, chunk, &written, nullptr)) {
      RaiseLast("write failed", m_strPath);
    }
    if (written == 0) Raise("write stored nothing", m_strPath, ERROR_DISK_FULL);
    bytes += written;
    count -= written;
  }
}

bool CFile::CreateUnnamed(const std::u16string& folder) {
  Release();
  // A name no one else takes, deleted by the system when the handle closes,
  // also when the process is killed.
  const auto native = win32::ToFileSystemPath(WithSeparator(folder) + NewTemporaryName());
  if (!native) {
    m_nLastOpenError = ERROR_INVALID_NAME;
    return false;
  }
  if (!FileBackend::Open(
          *this, *native, FullPathOf(folder),
          {GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW,
           FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, ShareMode::kNone})) {
    return false;
  }
  // The name stays until the handle closes, and with it a private folder
  // that holds it: that folder goes right after.
  const auto live = LiveTemporaryPaths();
  const std::u16string listed = FullPathOf(folder);
  if (std::find(live.begin(), live.end(),
                listed.substr(0, listed.find_last_not_of(kSeparator) + 1)) != live.end()) {
    win32::RemoveTemporaryFolderAfterItsFiles(listed);
  }
  return true;
}

void CFile::CopyFrom(CFile& source, std::uint64_t offset, std::uint64_t count) {
  source.Seek(offset);
  std::vector<char> buffer(std::size_t{1} << 20);
  while (count > 0) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
    const std::size_t got = source.Read(buffer.data(), piece);
    if (got == 0) Raise("copy found the source cut short", source.m_strPath, ERROR_HANDLE_EOF);
    Write(buffer.data(), got);
    count -= got;
  }
}

void CFile::Flush() {
  if (FileOperationFails(FileOperation::kFlush))
    Raise("flush failed", m_strPath, ERROR_WRITE_FAULT);
  if (::FlushFileBuffers(NativeHandle(m_hFile))) return;
  const DWORD error = ::GetLastError();
  if (error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION) return;  // a device
  Raise("flush failed", m_strPath, error);
}

void CFile::Close() {
  if (m_hFile == -1) return;
  const HANDLE handle = NativeHandle(std::exchange(m_hFile, -1));
  NoteFileClosed();
  const bool bClosed = ::CloseHandle(handle) != 0;
  const DWORD error = bClosed ? ERROR_WRITE_FAULT : ::GetLastError();
  win32::RemoveFoldersFreedBy(m_strPath);
  if (FileOperationFails(FileOperation::kClose) || !bClosed)
    Raise("close failed", m_strPath, error);
}

std::u16string CFile::GetFileName() const { return FileNameOf(m_strPath); }

}  // namespace vorpa::platform
