// Directory search on Win32: FindFirstFileW/FindNextFileW over "folder\*".
// A folder reached through a reparse point (junction, link) is reported as
// such, so the walk does not enter it.
#include "platform/folder_search.h"

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_handle.h"

namespace vorpa::platform {

struct CFolderSearch::State {
  win32::CWin32FindHandle search;
  WIN32_FIND_DATAW pending{};
  bool bHasPending = false;
};

CFolderSearch::CFolderSearch() : m_pState(std::make_unique<State>()) {}

CFolderSearch::~CFolderSearch() { Close(); }

bool CFolderSearch::Start(const std::u16string& folder) {
  Close();
  if (folder.empty() || folder.find_first_of(u"*?") != std::u16string::npos) return false;
  auto pattern = win32::ToFileSystemPath(folder);
  if (!pattern) return false;
  if (!pattern->empty() && !win32::IsSeparator(pattern->back())) *pattern += L'\\';
  *pattern += L'*';
  m_pState->search.Reset(::FindFirstFileW(pattern->c_str(), &m_pState->pending));
  m_pState->bHasPending = m_pState->search.IsValid();
  return m_pState->bHasPending;
}

bool CFolderSearch::Next(FolderItem& item) {
  if (!m_pState->bHasPending) return false;
  const WIN32_FIND_DATAW& data = m_pState->pending;
  item = FolderItem{};
  item.strName = win32::FromNative(data.cFileName);
  item.bIsFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  item.bIsLinkToFolder = item.bIsFolder && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  item.bIsSpecial = (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0;
  m_pState->bHasPending = ::FindNextFileW(m_pState->search.Get(), &m_pState->pending) != 0;
  return true;
}

void CFolderSearch::Close() {
  m_pState->search.Reset();
  m_pState->bHasPending = false;
}

}  // namespace vorpa::platform
