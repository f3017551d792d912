/*
 * Walks a folder tree depth first and hands what it finds to virtual hooks, then builds the
 * collection's AddFolder on that walk. Walk opens the top folder and WalkListing reads a listing;
 * Visit sorts each item into a file, a folder or something passed over, and EnterFolder opens a
 * sub-folder and goes back to WalkListing. A hook that returns false ends the walk at every level,
 * since each caller passes the false upwards. CCaptureWalk turns each file into an entry through
 * AddFile, which takes the entry away again when its capture fails.
 */
#include "package/folder_walk.h"

#include <algorithm>

#include "notify/notifications.h"
#include "notify/registry.h"
#include "package/tar_archive.h"
#include "platform/beneath_folders.h"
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

bool CFolderWalk::Walk(const std::u16string& folder, const std::u16string& base, bool bRecurse,
                       platform::LinkRule links) {
  try {
    m_links = links;
    // A walk that a hook or an exception stopped can leave identities here, which would make a
    // later walk see loops that are not there.
    m_open.clear();
    std::u16string path = folder;
    std::replace(path.begin(), path.end(), u'/', kSeparator);
    // Tested after the replacement, so "a//b" is refused like a doubled backslash, and so is a
    // pair at the start of the path.
    if (path.find(u"\\\\") != std::u16string::npos) return false;
    path = platform::WithSeparator(path);
    platform::CFolderSearch search;
    if (!search.Start(path)) return true;  // walked as empty
    std::uint64_t index = 0;
    m_bTopDeviceKnown = search.GetFolderIdentity(m_nTopDevice, index);
    return WalkListing(search, path, base, bRecurse);
  } catch (...) {  // no memory for a path
    return false;
  }
}

// A name that cannot be represented matters only where it would be entered
// or captured: links, special files and folders left out pass over as such.
bool CFolderWalk::Visit(platform::CFolderSearch& search, const std::u16string& path,
                        const std::u16string& base, const std::u16string& relative,
                        const platform::FolderItem& item, bool bRecurse) {
  using platform::LinkLeadsTo;
  const std::u16string& name = item.bRepresentable ? item.strName : item.strShownName;
  // Asked before any other test, so a skipped item reaches no hook even when it is a link, a
  // special file or an unrepresentable name.
  if (Skips(relative, name)) return true;
  const std::u16string full = path + name;
  // A followed link that gets through these tests is treated below like what it leads to: a folder
  // is entered, a file goes to OnFile.
  if (item.bIsLink) {
    if (m_links == platform::LinkRule::kNeverFollow) return OnPassedOver(full, PassedOver::kLink);
    if (item.leadsTo == LinkLeadsTo::kSpecial) return OnPassedOver(full, PassedOver::kSpecialFile);
    if (!item.bRepresentable) return OnPassedOver(full, PassedOver::kUnrepresentableName);
    if (item.leadsTo == LinkLeadsTo::kNothing) return OnPassedOver(full, PassedOver::kDanglingLink);
  }
  if (item.bIsFolder || (item.bIsLink && item.leadsTo == LinkLeadsTo::kFolder)) {
    if (item.bRepresentable && IsSelfOrParent(item.strName)) return true;
    // Comes before the name test: without recursion a folder with an unrepresentable name counts
    // as not entered, which does not stop CCaptureWalk, while kUnrepresentableName would.
    if (!bRecurse) return OnPassedOver(full, PassedOver::kFolderNotEntered);
    if (!item.bRepresentable) return OnPassedOver(full, PassedOver::kUnrepresentableName);
    return EnterFolder(search, full, item.strName, base, bRecurse);
  }
  if (item.bIsSpecial) return OnPassedOver(full, PassedOver::kSpecialFile);
  if (!item.bRepresentable) return OnPassedOver(full, PassedOver::kUnrepresentableName);
  return OnFile(path, relative, item);
}

bool CFolderWalk::EnterFolder(platform::CFolderSearch& parent, const std::u16string& full,
                              const std::u16string& name, const std::u16string& base,
                              bool bRecurse) {
  const std::u16string path = platform::WithSeparator(full);
  platform::CFolderSearch search;
  if (!search.StartBeneath(parent, name, m_links)) {
    return OnPassedOver(path, PassedOver::kUnreadableFolder);
  }
  // The device is compared on the folder already opened, not on its path, so the answer holds for
  // the very listing that would be walked.
  if (!IsOnWalkedFileSystem(search)) {
    const std::u16string relative = path.starts_with(base) ? path.substr(base.size()) : path;
    return OnFolder(path, relative) && OnPassedOver(path, PassedOver::kOtherFileSystem);
  }
  return WalkListing(search, path, base, bRecurse);
}

// An unknown device, of the top folder or of this one, counts as the same device, so the folder is
// entered.
bool CFolderWalk::IsOnWalkedFileSystem(const platform::CFolderSearch& search) const {
  if (!m_bOneFileSystem || !m_bTopDeviceKnown) return true;
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  return !search.GetFolderIdentity(device, index) || device == m_nTopDevice;
}

bool CFolderWalk::WalkListing(platform::CFolderSearch& search, const std::u16string& path,
                              const std::u16string& base, bool bRecurse) {
  std::pair<std::uint64_t, std::uint64_t> identity;
  const bool bTracked = m_links == platform::LinkRule::kFollow &&
                        search.GetFolderIdentity(identity.first, identity.second);
  if (bTracked) {
    // m_open holds only the folders from the top down to here. A link inside "a" that leads back
    // to "a" finds its identity and is a loop, while two links side by side to one other folder
    // are both walked, because the first has been popped by then.
    if (std::find(m_open.begin(), m_open.end(), identity) != m_open.end()) {
      return OnPassedOver(path, PassedOver::kFolderLoop);
    }
    m_open.push_back(identity);
  }
  // With base "C:\src\" the path "C:\src\a\" gives "a\"; the base itself gives an empty string, so
  // OnFolder is not called for it.
  const std::u16string relative = path.starts_with(base) ? path.substr(base.size()) : path;
  if (!relative.empty() && !OnFolder(path, relative)) return false;
  platform::FolderItem item;
  bool bEmpty = true;
  bool bGoOn = true;
  while (bGoOn && search.Next(item)) {
    if (item.bRepresentable && item.bIsFolder && IsSelfOrParent(item.strName)) continue;
    // Set before Visit, so a folder whose items are all skipped or passed over is still not
    // reported as empty.
    bEmpty = false;
    bGoOn = Visit(search, path, base, relative, item, bRecurse);
  }
  if (bTracked) m_open.pop_back();
  if (!bGoOn) return false;
  return !bEmpty || OnPassedOver(path, PassedOver::kEmptyFolder);
}

// The collection's walk: every file is captured, and one that cannot be
// stops it, as does a name the package cannot hold.
class CTarArchive::CCaptureWalk final : public CFolderWalk {
 public:
  CCaptureWalk(CTarArchive& archive, const std::u16string& base)
      : m_archive(archive), m_held(base) {}

 private:
  bool OnFile(const std::u16string&, const std::u16string& relative,
              const platform::FolderItem& item) override {
    return m_archive.AddFile(m_held, relative, item.strName);
  }
  bool OnPassedOver(const std::u16string&, PassedOver why) override {
    // Links, special files and unreadable or empty folders let the capture go on; they just give
    // no entry.
    return why != PassedOver::kUnrepresentableName;
  }

  CTarArchive& m_archive;
  platform::CBeneathFolders m_held;  // the packed folder: every file is opened beneath it
};

bool CTarArchive::AddFolder(const std::u16string& folder, bool bRecurse, int depth) {
  try {
    // Only an outermost call sets the base. With a depth of 1 or more the earlier base stays, and
    // relative folders are still counted from it.
    if (depth < 1) m_strBaseFolder = CFolderWalk::FolderForm(folder);
    CCaptureWalk walk(*this, m_strBaseFolder);
    return walk.Walk(folder, m_strBaseFolder, bRecurse);
  } catch (...) {  // no memory for a path
    return false;
  }
}

// A file that is no longer a regular file when it is opened (a link, a
// pipe, a folder now) is passed over, as the walk passes such names over.
bool CTarArchive::AddFile(platform::CBeneathFolders& base, const std::u16string& relative,
                          const std::u16string& name) {
  // The entry is added first and filled in place. On failure the count is reduced again, so no
  // half-filled entry stays; kNoFile then lets the walk continue, and other failures stop it.
  if (!SetSize(GetCount() + 1)) return false;
  CTarEntry& entry = m_entries.back();
  const CTarEntry::CaptureResult result = entry.CaptureBeneath(base, relative + name, relative);
  if (result != CTarEntry::CaptureResult::kCaptured) {
    SetSize(GetCount() - 1);
    return result == CTarEntry::CaptureResult::kNoFile;
  }
  NotifyListeners(WM_TAR_FILE_ADDED, reinterpret_cast<platform::WParam>(entry.GetName().c_str()),
                  0);
  return true;
}

}  // namespace vorpa
