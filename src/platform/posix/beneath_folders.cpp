/*
 * Keeps one target folder open for a series of files and resolves each file's folder beneath it.
 * The expected order is CreateFolders and then OpenParent for a file in that folder, which takes
 * over the descriptor just made instead of resolving the path twice. Any other file is resolved
 * from the target. The state lives in Held, including the resolver, so a refused openat2 is not
 * tried again for later files.
 */
#include "platform/posix/beneath_folders.h"

#include <algorithm>
#include <cerrno>
#include <span>

#include "platform/path.h"
#include "platform/posix/native_path.h"

namespace vorpa::platform {
namespace {

// An empty folder stays empty, since a separator alone would turn the current folder into the
// root. A final slash counts as an ending here too.
std::u16string EndedWithSeparator(const std::u16string& folder) {
  if (!folder.empty() && folder.back() != kSeparator && folder.back() != u'/') {
    return folder + kSeparator;
  }
  return folder;
}

}  // namespace

CBeneathFolders::Held::Held(const std::u16string& target, BeneathWalk walk)
    : strTarget(EndedWithSeparator(target)),
      // Empty: the current folder, which FullPathOf adds to each file's path.
      strFullTarget(strTarget.empty() ? strTarget : FullPathOf(strTarget)),
      nativeTarget(posix::ToNativePath(target)),
      resolver(walk == BeneathWalk::kFastest ? posix::LevelResolver::kOpenat2
                                             : posix::LevelResolver::kLevelByLevel) {}

int CBeneathFolders::Held::Target() {
  if (!nativeTarget) {
    errno = ENOENT;
    return -1;
  }
  // After a failed open the descriptor stays invalid: Get returns -1 now, and the next call tries
  // again. Once open it is kept, so renaming the target does not redirect later files.
  if (!targetFolder.IsValid()) targetFolder = posix::OpenBaseFolder(*nativeTarget);
  return targetFolder.Get();
}

// Reports nothing itself. After a failure `created` is empty, so OpenParent resolves the folder
// again without creating it and returns the error.
void CBeneathFolders::Held::CreateFolders(const std::u16string& folder) {
  created.Reset();
  createdLevels.clear();
  const auto native = posix::ToNativePath(folder);
  const auto levels = native ? posix::LevelsBeneath(*native) : std::nullopt;
  if (!levels || levels->empty()) return;
  const int base = Target();
  if (base < 0) return;
  created = posix::OpenFolderBeneath(base, *levels, true, resolver);
  // Copied into strings, because the levels are views into `native`, which ends with this
  // function.
  if (created.IsValid()) createdLevels.assign(levels->begin(), levels->end());
}

bool CBeneathFolders::Held::OpenParent(const std::u16string& relative,
                                       posix::BeneathParent& parent) {
  // Whatever happens, the folder just created serves this file only.
  posix::CPosixDescriptor justCreated = std::move(created);
  const std::vector<std::string> justCreatedLevels = std::move(createdLevels);
  createdLevels.clear();
  const auto native = posix::ToNativePath(relative);
  if (!native) {
    errno = ENOENT;
    return false;
  }
  const auto levels = posix::LevelsBeneath(*native);
  if (!levels) return false;
  if (levels->empty()) {
    errno = EXDEV;
    return false;
  }
  const std::span<const std::string_view> above(levels->data(), levels->size() - 1);
  // After CreateFolders made "a", "b", a file with levels "a", "b", "f.txt" takes that descriptor;
  // one with "a", "c", "f.txt" is resolved from the target.
  if (justCreated.IsValid() && std::ranges::equal(above, justCreatedLevels)) {
    parent.folder = std::move(justCreated);
  } else {
    const int base = Target();
    if (base < 0) return false;
    // Creation is off, so a missing folder fails with ENOENT.
    parent.folder = posix::OpenFolderBeneath(base, above, false, resolver);
    if (!parent.folder.IsValid()) return false;
  }
  parent.strLeaf = std::string(levels->back());
  return true;
}

CBeneathFolders::CBeneathFolders(const std::u16string& target, BeneathWalk walk)
    : m_pHeld(std::make_unique<Held>(target, walk)) {}

CBeneathFolders::~CBeneathFolders() = default;

const std::u16string& CBeneathFolders::GetTarget() const { return m_pHeld->strTarget; }

void CBeneathFolders::CreateFolders(const std::u16string& folder) {
  m_pHeld->CreateFolders(folder);
}

}  // namespace vorpa::platform
