// Directory search on Win32: FindFirstFileW/FindNextFileW over "folder\*".
// Symbolic links and junctions are reported as links, so the walk neither
// enters nor reads them; other reparse points (a cloud placeholder, a
// deduplicated file) stand for the file or folder itself.
#include "platform/folder_search.h"

#include "platform/path.h"
#include "platform/win32/beneath.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_handle.h"

namespace vorpa::platform {

// The search runs one entry ahead: `pending` holds what the next call of Next hands out and counts
// only while bHasPending is set. strFolder outlasts the last entry, so StartBeneath and
// GetFolderIdentity still work on a listing that has run out, until Close.
struct CFolderSearch::State {
  win32::CWin32FindHandle search;
  WIN32_FIND_DATAW pending{};
  bool bHasPending = false;
  std::wstring strFolder;  // with a separator
};

namespace {

// A "*" or "?" would widen the search to other names; the "?" of a "\\?\"
// prefix (how StartBeneath names a sub-folder) is none.
bool HasWildcard(std::u16string_view folder) {
  // With the prefix skipped, "\\?\C:\a" passes while "\\?\C:\a*" is still refused.
  constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
  if (folder.starts_with(kLongPrefix)) folder.remove_prefix(kLongPrefix.size());
  return folder.find_first_of(u"*?") != std::u16string_view::npos;
}

LinkLeadsTo LeadsTo(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());  // followed
  if (attributes == INVALID_FILE_ATTRIBUTES) return LinkLeadsTo::kNothing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return LinkLeadsTo::kFolder;
  return (attributes & FILE_ATTRIBUTE_DEVICE) ? LinkLeadsTo::kSpecial : LinkLeadsTo::kFile;
}

}  // namespace

CFolderSearch::CFolderSearch() : m_pState(std::make_unique<State>()) {}

CFolderSearch::~CFolderSearch() { Close(); }

bool CFolderSearch::Start(const std::u16string& folder) {
  // A search already under way ends here, even when the new one then fails.
  Close();
  if (folder.empty() || HasWildcard(folder)) return false;
  auto pattern = win32::ToFileSystemPath(folder);
  if (!pattern) return false;
  if (!pattern->empty() && !win32::IsSeparator(pattern->back())) *pattern += L'\\';
  m_pState->strFolder = *pattern;
  *pattern += L'*';
  // FindFirstFileW delivers the first entry itself, so it goes straight into `pending`; fetching
  // another before handing it out would lose it.
  m_pState->search.Reset(::FindFirstFileW(pattern->c_str(), &m_pState->pending));
  m_pState->bHasPending = m_pState->search.IsValid();
  return m_pState->bHasPending;
}

// Builds the path from the parent's strFolder, not from its search, so the parent may be anywhere
// in its listing and keeps its place. A refusal before the final Start leaves this object's own
// search as it was.
bool CFolderSearch::StartBeneath(const CFolderSearch& parent, const std::u16string& name,
                                 LinkRule links) {
  const auto native = win32::ToNativePath(name);
  if (!native) return false;
  const std::wstring path = parent.m_pState->strFolder + *native;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  // The attribute alone would also refuse folders that are no links, so IsLinkAt has the last
  // word.
  if (links == LinkRule::kNeverFollow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      win32::IsLinkAt(path)) {
    return false;
  }
  return Start(win32::FromNative(path.c_str()));
}

// Hands out the pending entry, then fetches the one after it. Where the system lists "." and "..",
// they come out like other entries.
bool CFolderSearch::Next(FolderItem& item) {
  if (!m_pState->bHasPending) return false;
  const WIN32_FIND_DATAW& data = m_pState->pending;
  item = FolderItem{};
  item.strName = win32::FromNative(data.cFileName);
  // dwReserved0 holds a reparse tag only when the attribute is set, so the attribute is tested
  // first.
  const bool bLink =
      (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && win32::IsLinkTag(data.dwReserved0);
  if (bLink) {
    item.bIsLink = true;
    item.leadsTo = LeadsTo(m_pState->strFolder + data.cFileName);
  } else {
    item.bIsFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    item.bIsSpecial = (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0;
  }
  // This overwrites what `data` refers to, so it must come after the item is filled.
  m_pState->bHasPending = ::FindNextFileW(m_pState->search.Get(), &m_pState->pending) != 0;
  return true;
}

// Volume serial number and file index together identify the folder, however its path is spelled.
// Both outputs stay untouched on failure.
bool CFolderSearch::GetFolderIdentity(std::uint64_t& device, std::uint64_t& index) const {
  if (m_pState->strFolder.empty()) return false;
  const HANDLE folder = ::CreateFileW(m_pState->strFolder.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool bKnown = ::GetFileInformationByHandle(folder, &info) != 0;
  ::CloseHandle(folder);
  if (!bKnown) return false;
  device = info.dwVolumeSerialNumber;
  // The cast comes before the shift, which a 32-bit operand could not take: high 1 and low 2 give
  // 0x100000002.
  index = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return true;
}

// Keeps the State itself allocated, so that Start can use the object again.
void CFolderSearch::Close() {
  m_pState->search.Reset();
  m_pState->bHasPending = false;
  m_pState->strFolder.clear();
}

}  // namespace vorpa::platform
