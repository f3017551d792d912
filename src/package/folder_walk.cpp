// CTarArchive::AddFolder: the depth-first walk that captures every file of a
// folder tree. Links to folders are not entered, so no cycle can form; pipes,
// sockets and devices hold no contents and are passed over.
#include <algorithm>

#include "notify/notifications.h"
#include "notify/registry.h"
#include "package/tar_archive.h"
#include "platform/folder_search.h"
#include "platform/path.h"

namespace vorpa {
namespace {

using platform::kSeparator;

bool IsSelfOrParent(const std::u16string& name) { return name == u"." || name == u".."; }

}  // namespace

bool CTarArchive::AddFolder(const std::u16string& folder, bool bRecurse, int depth) {
  try {
    std::u16string path = folder;
    std::replace(path.begin(), path.end(), u'/', kSeparator);
    if (path.find(u"\\\\") != std::u16string::npos) return false;
    path = platform::WithSeparator(path);
    if (depth < 1) m_strBaseFolder = path;

    platform::CFolderSearch search;
    if (!search.Start(path)) return true;
    platform::FolderItem item;
    while (search.Next(item)) {
      if (item.bIsFolder) {
        if (!bRecurse || item.bIsLinkToFolder || IsSelfOrParent(item.strName)) continue;
        if (!item.bRepresentable || !AddFolder(path + item.strName, bRecurse, depth + 1)) {
          return false;
        }
      } else if (!item.bIsSpecial) {
        if (!item.bRepresentable || !AddFile(path, item.strName)) return false;
      }
    }
    return true;
  } catch (...) {  // no memory for a path
    return false;
  }
}

bool CTarArchive::AddFile(const std::u16string& folder, const std::u16string& name) {
  const std::u16string relative =
      folder.starts_with(m_strBaseFolder) ? folder.substr(m_strBaseFolder.size()) : folder;
  if (!SetSize(GetCount() + 1)) return false;
  CTarEntry& entry = m_entries.back();
  if (!entry.Capture(folder + name, relative)) {
    SetSize(GetCount() - 1);
    return false;
  }
  NotifyListeners(WM_TAR_FILE_ADDED, reinterpret_cast<platform::WParam>(entry.GetName().c_str()),
                  0);
  return true;
}

}  // namespace vorpa
