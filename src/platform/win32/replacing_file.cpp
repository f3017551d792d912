// Replacing a file on Win32: the temporary file is created new (CREATE_NEW)
// in the final name's folder and moved over the final name with
// MoveFileExW, write-through. The OS keeps its share modes throughout: a
// final name that another handle keeps writers out of cannot be replaced.
#include "platform/replacing_file.h"

#include <utility>

#include "platform/beneath_folders.h"
#include "platform/file_faults.h"
#include "platform/path.h"
#include "platform/temporary_name.h"
#include "platform/temporary_paths.h"
#include "platform/text.h"
#include "platform/win32/beneath.h"
#include "platform/win32/file_backend.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform {

struct CReplacingFile::Target {
  std::wstring strFinal;
  std::wstring strTemporary;
  std::u16string strTemporaryPath;
  bool bNameWasFree = false;
  bool bOnlyWhereFree = false;
};

namespace {

[[noreturn]] void Raise(const char* what, const std::u16string& path, DWORD error) {
  throw CFileException(std::string(what) + " (" + Utf16ToUtf8Lossy(path) + "): Windows error " +
                           std::to_string(error),
                       static_cast<int>(error));
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// Whether the final name may be replaced: not a folder, and (when it is a
// file) writable under the sharing the caller asks for. 0 or the error.
DWORD CheckFinal(const std::wstring& native, ShareMode share, bool& bExists) {
  const DWORD attributes = ::GetFileAttributesW(native.c_str());
  bExists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!bExists) return 0;
  // A read-only file refuses to be written in place; it refuses its
  // replacement alike (whoever runs the program, Wine's root included).
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return ERROR_ACCESS_DENIED;
  const DWORD shareFlags = share == ShareMode::kNone   ? 0
                           : share == ShareMode::kRead ? FILE_SHARE_READ
                                                       : FILE_SHARE_READ | FILE_SHARE_WRITE;
  // DELETE too: a program that holds the file without letting its name be
  // replaced fails the rename at the very end, after all the work.
  const HANDLE probe =
      ::CreateFileW(native.c_str(), GENERIC_WRITE | DELETE, shareFlags | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return ::GetLastError();
  ::CloseHandle(probe);
  return 0;
}

struct StartMode {
  bool bOnlyWhereFree;
  bool bInPlaceWhereFree;
};

bool Start(CFile& file, std::unique_ptr<CReplacingFile::Target>& target, const std::wstring& native,
           ShareMode share, StartMode mode, int& error) {
  auto held = std::make_unique<CReplacingFile::Target>();
  held->strFinal = native;
  const bool bOnlyWhereFree = mode.bOnlyWhereFree;
  held->bOnlyWhereFree = bOnlyWhereFree;
  if (mode.bInPlaceWhereFree) {
    // The free final name itself, created new; nothing to move at Commit.
    if (win32::CreateNewFile(file, native, FullPathOf(win32::FromNative(native.c_str())), share)) {
      target = std::move(held);
      return true;
    }
    error = file.LastOpenError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  bool bExists = false;
  if (const DWORD refused = CheckFinal(native, share, bExists)) {
    error = static_cast<int>(refused);
    return false;
  }
  if (bExists && bOnlyWhereFree) {
    error = ERROR_FILE_EXISTS;
    return false;
  }
  held->bNameWasFree = !bExists;
  const std::wstring folder = FolderOf(native);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::u16string name = NewTemporaryName();
    const std::wstring temporary = folder + std::wstring(name.begin(), name.end());
    const std::u16string temporaryPath = FullPathOf(win32::FromNative(temporary.c_str()));
    const auto create = [&] { return win32::CreateNewFile(file, temporary, temporaryPath, share); };
    if (CreateTemporaryPath(temporaryPath, TemporaryKind::kFile, create)) {
      held->strTemporary = temporary;
      held->strTemporaryPath = temporaryPath;
      target = std::move(held);
      return true;
    }
    error = file.LastOpenError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

}  // namespace

bool CReplacingFile::Create(const std::u16string& path, ShareMode share) {
  Abandon();
  m_strPath = FullPathOf(path);
  const auto native = win32::ToFileSystemPath(path);
  if (!native) {
    m_nLastOpenError = ERROR_INVALID_NAME;
    return false;
  }
  if (FileOperationFails(FileOperation::kOpen)) {
    m_nLastOpenError = ERROR_GEN_FAILURE;
    return false;
  }
  return Start(m_file, m_pTarget, *native, share, {m_bOnlyWhereFree, m_bInPlaceWhereFree},
               m_nLastOpenError);
}

bool CReplacingFile::CreateBeneath(const std::u16string& folder, const std::u16string& relative,
                                   ShareMode share) {
  Abandon();
  std::wstring native;
  if (!win32::ResolveBeneath(folder, relative, native)) {
    m_nLastOpenError = ERROR_ACCESS_DENIED;
    return false;
  }
  m_strPath = FullPathOf(win32::FromNative(native.c_str()));
  if (FileOperationFails(FileOperation::kOpen)) {
    m_nLastOpenError = ERROR_GEN_FAILURE;
    return false;
  }
  return Start(m_file, m_pTarget, native, share, {m_bOnlyWhereFree, m_bInPlaceWhereFree},
               m_nLastOpenError);
}

bool CReplacingFile::CreateBeneath(CBeneathFolders& folders, const std::u16string& relative,
                                   ShareMode share) {
  return CreateBeneath(folders.GetTarget(), relative, share);
}

CReplacingFile::CReplacingFile() = default;

CReplacingFile::~CReplacingFile() { Abandon(); }

// Every file is written through as it is put in place: there is no flush of
// the whole file system to defer to (CanFlushFileSystem).
void CReplacingFile::PutInPlace(Durability) {
  Target& target = *m_pTarget;
  if (target.strTemporary.empty()) return;  // written in place
  FinishTemporaryPath(target.strTemporaryPath, [&] {
    if (FileOperationFails(FileOperation::kRename)) {
      Raise("rename failed", m_strPath, ERROR_WRITE_FAULT);
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
    const DWORD replace = target.bOnlyWhereFree ? 0 : MOVEFILE_REPLACE_EXISTING;
    if (!::MoveFileExW(target.strTemporary.c_str(), target.strFinal.c_str(),
                       replace | MOVEFILE_WRITE_THROUGH)) {
      Raise("rename failed", m_strPath, ::GetLastError());
    }
    target.strTemporary.clear();
  });
}

std::u16string CReplacingFile::TemporaryPathHandedOver() {
  if (!m_pTarget) return {};
  m_pTarget->strTemporary.clear();
  return std::exchange(m_pTarget->strTemporaryPath, {});
}

void CReplacingFile::PlaceStaged(CBeneathFolders& folders, const std::u16string& relative,
                                 const StagedFile& staged, Durability) {
  if (staged.strTemporaryPath.empty()) return;
  const std::u16string path = FullPathOf(folders.GetTarget() + relative);
  std::wstring final;
  if (!win32::ResolveBeneath(folders.GetTarget(), relative, final)) {
    Raise("rename failed", path, ERROR_ACCESS_DENIED);
  }
  const auto temporary = win32::ToNativePath(staged.strTemporaryPath);
  if (!temporary) Raise("rename failed", path, ERROR_INVALID_NAME);
  FinishTemporaryPath(staged.strTemporaryPath, [&] {
    if (FileOperationFails(FileOperation::kRename)) Raise("rename failed", path, ERROR_WRITE_FAULT);
    const DWORD attributes = ::GetFileAttributesW(final.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      Raise("rename failed", path, ERROR_ACCESS_DENIED);
    }
    if (!::MoveFileExW(temporary->c_str(), final.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      Raise("rename failed", path, ::GetLastError());
    }
  });
}

void CReplacingFile::DropStaged(CBeneathFolders&, const std::u16string&,
                                const StagedFile& staged) noexcept {
  if (staged.strTemporaryPath.empty()) return;
  try {
    FinishTemporaryPath(staged.strTemporaryPath, [&] {
      backend::RemoveTemporaryPath(staged.strTemporaryPath, TemporaryKind::kFile);
    });
  } catch (...) {
  }
}

void CReplacingFile::Abandon() noexcept {
  m_file = CFile();  // closes without raising
  if (!m_pTarget) return;
  Target& target = *m_pTarget;
  if (!target.strTemporary.empty()) {
    try {
      FinishTemporaryPath(target.strTemporaryPath, [&] {
        // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
        const bool bMoved = m_bKeepsPartial && target.bNameWasFree &&
                            ::MoveFileExW(target.strTemporary.c_str(), target.strFinal.c_str(),
                                          MOVEFILE_WRITE_THROUGH);
        if (!bMoved) ::DeleteFileW(target.strTemporary.c_str());
      });
    } catch (...) {
    }
  }
  m_pTarget.reset();
}

}  // namespace vorpa::platform
