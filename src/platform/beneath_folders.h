// A target folder held open for a whole restore. Each entry's folders are
// resolved from it, beneath it and without following a link, and a level is
// created only when it is missing, so a restore costs a few calls per file
// whatever the depth. Nothing below the target is held from one entry to the
// next: a sub-folder renamed out of the target, or replaced by a link,
// meanwhile is never written into. The target itself is the caller's choice
// (links followed) and stays the folder it was when first opened.
#pragma once

#include <memory>
#include <string>

namespace vorpa::platform {

enum class BeneathWalk {
  kFastest,       // one call per path where the system has one
  kLevelByLevel,  // each level from the one above, as where it has none
};

class CBeneathFolders {
 public:
  explicit CBeneathFolders(const std::u16string& target, BeneathWalk walk = BeneathWalk::kFastest);
  ~CBeneathFolders();
  CBeneathFolders(const CBeneathFolders&) = delete;
  CBeneathFolders& operator=(const CBeneathFolders&) = delete;

  // The target as given, with a separator at its end.
  const std::u16string& GetTarget() const;

  // Creates every missing level of the relative `folder`, parents first.
  // Failures (a link or a file on the way, no right to create) show up when
  // a file is created beneath it.
  void CreateFolders(const std::u16string& folder);

  struct Held;  // the backend's hold on the target
  Held& GetHeld() { return *m_pHeld; }

 private:
  std::unique_ptr<Held> m_pHeld;
};

}  // namespace vorpa::platform
