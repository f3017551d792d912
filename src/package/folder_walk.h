// The depth-first walk over a folder tree, in the order the platform lists
// names, shared by the collection's AddFolder and the tool's streaming
// backup so both see the same files in the same order. A symbolic link is
// taken as a link, never as what it leads to, unless the walk is asked to
// follow links (the tool's --dereference); each sub-folder is opened from
// the folder that listed it, so one swapped for a link is never entered.
// Package layer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/folder_search.h"

namespace vorpa {

// What the walk passes over instead of handing it on as a file.
enum class PassedOver {
  kUnrepresentableName,  // not valid UTF-8, or holding a backslash
  kLink,                 // a symbolic link or a junction, whatever it leads to
  kDanglingLink,         // a link that leads nowhere, where links are followed
  kFolderLoop,           // a link to a folder that holds it, where links are followed
  kSpecialFile,          // a pipe, socket or device: no contents
  kFolderNotEntered,     // a sub-folder of a walk without recursion
  kUnreadableFolder,     // a sub-folder that cannot be listed
  kEmptyFolder,          // a folder that lists nothing: a package holds files only
  kOtherFileSystem,      // a sub-folder on another device, where the walk keeps to one
};

class CFolderWalk {
 public:
  virtual ~CFolderWalk() = default;

  // Walks `folder` (separators '\' or '/'), recursing when asked. `base` is
  // the folder that relative folders are counted from; it ends with a
  // separator. False when a hook stops the walk, when the path holds two
  // separators in a row, or when memory runs out. A top folder that cannot
  // be listed is walked as empty.
  bool Walk(const std::u16string& folder, const std::u16string& base, bool bRecurse,
            platform::LinkRule links = platform::LinkRule::kNeverFollow);

  // From now on the walk enters no sub-folder on another device than the
  // walked folder's (tar's --one-file-system): such a folder is handed to
  // OnFolder, as an empty one, then passed over as kOtherFileSystem.
  void KeepToOneFileSystem() { m_bOneFileSystem = true; }

  // The path with a separator at its end, '/' turned into '\': the form
  // every folder of the walk has.
  static std::u16string FolderForm(const std::u16string& folder);

 protected:
  // Whether the item `name` (an unrepresentable one as far as it can be
  // shown) in the folder `relative` (below the base, with a final
  // separator, empty at the top) is passed over silently, whatever it is:
  // no hook hears of it, and a folder is not entered.
  virtual bool Skips(const std::u16string& /*relative*/, const std::u16string& /*name*/) const {
    return false;
  }
  // A file listed as `item` in `folder` (where links are followed, a link
  // to a file too), whose relative folder is `relative`. False stops the
  // walk.
  virtual bool OnFile(const std::u16string& folder, const std::u16string& relative,
                      const platform::FolderItem& item) = 0;
  // `path` is the item's full path; for an unrepresentable name, its
  // folder followed by the name as far as it can be shown. False stops.
  virtual bool OnPassedOver(const std::u16string& /*path*/, PassedOver /*why*/) { return true; }
  // A sub-folder entered, at `path` (with a separator), whose own relative
  // path is `relative` (with a separator), before what it holds.
  virtual bool OnFolder(const std::u16string& /*path*/, const std::u16string& /*relative*/) {
    return true;
  }

 private:
  // The folder whose listing has just started in `search`, from `path`.
  bool WalkListing(platform::CFolderSearch& search, const std::u16string& path,
                   const std::u16string& base, bool bRecurse);
  bool Visit(platform::CFolderSearch& search, const std::u16string& path,
             const std::u16string& base, const std::u16string& relative,
             const platform::FolderItem& item, bool bRecurse);
  bool EnterFolder(platform::CFolderSearch& parent, const std::u16string& full,
                   const std::u16string& name, const std::u16string& base, bool bRecurse);

  // Whether `search` (a sub-folder just opened) lies on the walked
  // folder's device, where the walk keeps to it.
  bool IsOnWalkedFileSystem(const platform::CFolderSearch& search) const;

  platform::LinkRule m_links = platform::LinkRule::kNeverFollow;
  bool m_bOneFileSystem = false;
  bool m_bTopDeviceKnown = false;
  std::uint64_t m_nTopDevice = 0;
  // Following links: the folders being walked, to tell a loop.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> m_open;
};

}  // namespace vorpa
