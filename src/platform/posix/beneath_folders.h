// The POSIX hold of a CBeneathFolders: the target's descriptor, and the
// folder that CreateFolders resolved last, handed to the file created in it
// right after and to nothing later.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/beneath_folders.h"
#include "platform/posix/beneath.h"

namespace vorpa::platform {

struct CBeneathFolders::Held {
  Held(const std::u16string& target, BeneathWalk walk);

  // The target's descriptor, opened on first use (and again after a
  // failure); -1 with errno set when it cannot be opened.
  int Target();
  void CreateFolders(const std::u16string& folder);
  // Opens the folder that holds the last level of `relative`. False with
  // errno set, as posix::OpenParentBeneath.
  bool OpenParent(const std::u16string& relative, posix::BeneathParent& parent);

  std::u16string strTarget;      // as given, with a separator
  std::u16string strFullTarget;  // its full path, with a separator (empty stays empty)
  std::optional<std::string> nativeTarget;
  posix::CPosixDescriptor targetFolder;
  posix::LevelResolver resolver;
  posix::CPosixDescriptor created;
  std::vector<std::string> createdLevels;
};

}  // namespace vorpa::platform
