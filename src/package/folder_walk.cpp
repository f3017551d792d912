#include "package/folder_walk.h"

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

std::u16string CFolderWalk::FolderForm(const std::u16string& folder) {
  std::u16string path = folder;
  std::replace(path.begin(), path.end(), u'/', kSeparator);
  return platform::WithSeparator(path);
}

bool CFolderWalk::Walk(const std::u16string& folder, const std::u16string& base, bool bRecurse) {
  try {
    return WalkLevel(folder, base, bRecurse, true);
  } catch (...) {  // no memory for a path
    return false;
  }
}

// A name that cannot be represented matters only where it would be entered
// or captured: links, special files and folders left out pass over as such.
bool CFolderWalk::Visit(const std::u16string& path, const std::u16string& base,
                        const std::u16string& relative, const platform::FolderItem& item,
                        bool bRecurse) {
  const std::u16string full = path + (item.bRepresentable ? item.strName : item.strShownName);
  if (item.bIsFolder) {
    if (item.bRepresentable && IsSelfOrParent(item.strName)) return true;
    if (item.bIsLinkToFolder) return OnPassedOver(full, PassedOver::kLinkToFolder);
    if (!bRecurse) return OnPassedOver(full, PassedOver::kFolderNotEntered);
    if (!item.bRepresentable) return OnPassedOver(full, PassedOver::kUnrepresentableName);
    return WalkLevel(full, base, bRecurse, false);
  }
  if (item.bIsSpecial) return OnPassedOver(full, PassedOver::kSpecialFile);
  if (!item.bRepresentable) return OnPassedOver(full, PassedOver::kUnrepresentableName);
  return OnFile(path, relative, item);
}

bool CFolderWalk::WalkLevel(const std::u16string& folder, const std::u16string& base, bool bRecurse,
                            bool bTop) {
  std::u16string path = folder;
  std::replace(path.begin(), path.end(), u'/', kSeparator);
  if (path.find(u"\\\\") != std::u16string::npos) return false;
  path = platform::WithSeparator(path);

  platform::CFolderSearch search;
  if (!search.Start(path)) return bTop || OnPassedOver(path, PassedOver::kUnreadableFolder);
  const std::u16string relative = path.starts_with(base) ? path.substr(base.size()) : path;
  platform::FolderItem item;
  bool bEmpty = true;
  while (search.Next(item)) {
    if (item.bRepresentable && item.bIsFolder && IsSelfOrParent(item.strName)) continue;
    bEmpty = false;
    if (!Visit(path, base, relative, item, bRecurse)) return false;
  }
  return !bEmpty || OnPassedOver(path, PassedOver::kEmptyFolder);
}

// The collection's walk: every file is captured, and one that cannot be
// stops it, as does a name the package cannot hold.
class CTarArchive::CCaptureWalk final : public CFolderWalk {
 public:
  explicit CCaptureWalk(CTarArchive& archive) : m_archive(archive) {}

 private:
  bool OnFile(const std::u16string& folder, const std::u16string& relative,
              const platform::FolderItem& item) override {
    return m_archive.AddFile(folder, relative, item.strName);
  }
  bool OnPassedOver(const std::u16string&, PassedOver why) override {
    return why != PassedOver::kUnrepresentableName;
  }

  CTarArchive& m_archive;
};

bool CTarArchive::AddFolder(const std::u16string& folder, bool bRecurse, int depth) {
  try {
    if (depth < 1) m_strBaseFolder = CFolderWalk::FolderForm(folder);
    CCaptureWalk walk(*this);
    return walk.Walk(folder, m_strBaseFolder, bRecurse);
  } catch (...) {  // no memory for a path
    return false;
  }
}

bool CTarArchive::AddFile(const std::u16string& folder, const std::u16string& relative,
                          const std::u16string& name) {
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
