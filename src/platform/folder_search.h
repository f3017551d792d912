// Listing the names of one folder, in the order the platform reports them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vorpa::platform {

struct FolderItem {
  std::u16string strName;        // empty when bRepresentable is false
  bool bRepresentable = true;    // the name can be spelled as a library path
  bool bIsFolder = false;        // a folder, or a link to one
  bool bIsLinkToFolder = false;  // a link or junction that leads to a folder
  bool bIsSpecial = false;       // neither file nor folder: a pipe, socket or device
  bool bIsDanglingLink = false;  // a link that leads nowhere (listed as a file)
  std::u16string strShownName;   // when not representable: the name as far as it can be shown
};

class CFolderSearch {
 public:
  CFolderSearch();
  ~CFolderSearch();
  CFolderSearch(const CFolderSearch&) = delete;
  CFolderSearch& operator=(const CFolderSearch&) = delete;

  // Starts listing every name in `folder`. False when it does not exist or
  // cannot be read.
  bool Start(const std::u16string& folder);
  // The next name; false when all have been reported. The names of the
  // folder itself and its parent may come too.
  bool Next(FolderItem& item);
  void Close();

 private:
  struct State;
  std::unique_ptr<State> m_pState;
};

}  // namespace vorpa::platform
