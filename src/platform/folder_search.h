// Listing the names of one folder, in the order the platform reports them.
// Symbolic links (on Win32 also junctions) are reported as links, never as
// what they lead to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"

namespace vorpa::platform {

// What a link leads to, as far as it can be followed now.
enum class LinkLeadsTo { kNothing, kFile, kFolder, kSpecial };

struct FolderItem {
  std::u16string strName;      // empty when bRepresentable is false
  bool bRepresentable = true;  // the name can be spelled as a library path
  bool bIsFolder = false;      // a folder itself, never a link to one
  bool bIsLink = false;        // a symbolic link or a junction, whatever it leads to
  bool bIsSpecial = false;     // neither file, folder nor link: a pipe, socket or device
  LinkLeadsTo leadsTo = LinkLeadsTo::kNothing;  // for a link
  std::u16string strShownName;  // when not representable: the name as far as it can be shown
};

class CFolderSearch {
 public:
  CFolderSearch();
  ~CFolderSearch();
  CFolderSearch(const CFolderSearch&) = delete;
  CFolderSearch& operator=(const CFolderSearch&) = delete;

  // Starts listing every name in `folder` (links in its path followed: the
  // caller's choice). False when it does not exist or cannot be read.
  bool Start(const std::u16string& folder);
  // Starts listing the sub-folder `name` of the folder `parent` lists, as
  // it is now: with kNeverFollow false when it has become a link (or no
  // folder) since it was listed, so a walk never strays out of its tree.
  bool StartBeneath(const CFolderSearch& parent, const std::u16string& name, LinkRule links);
  // The next name; false when all have been reported. The names of the
  // folder itself and its parent may come too.
  bool Next(FolderItem& item);
  // Which folder is listed (device and number, as FileStatus has them);
  // false where the platform cannot tell.
  bool GetFolderIdentity(std::uint64_t& device, std::uint64_t& index) const;
  void Close();

 private:
  struct State;
  std::unique_ptr<State> m_pState;
};

}  // namespace vorpa::platform
