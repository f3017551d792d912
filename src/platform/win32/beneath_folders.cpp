// The Win32 hold of a CBeneathFolders is the target's path: each level is
// resolved from it, as ResolveBeneath checks every level for reparse points.
#include "platform/beneath_folders.h"

#include "platform/file_faults.h"
#include "platform/path.h"
#include "platform/win32/beneath.h"
#include "platform/win32/win32_api.h"

namespace vorpa::platform {

struct CBeneathFolders::Held {
  std::u16string strTarget;  // with a separator
};

CBeneathFolders::CBeneathFolders(const std::u16string& target, BeneathWalk)
    : m_pHeld(std::make_unique<Held>()) {
  m_pHeld->strTarget = target;
  if (!target.empty() && target.back() != kSeparator && target.back() != u'/') {
    m_pHeld->strTarget += kSeparator;
  }
}

CBeneathFolders::~CBeneathFolders() = default;

const std::u16string& CBeneathFolders::GetTarget() const { return m_pHeld->strTarget; }

void CBeneathFolders::CreateFolders(const std::u16string& folder) {
  std::size_t end = 0;
  while (end < folder.size()) {
    end = folder.find(kSeparator, end + 1);
    if (end == std::u16string::npos) end = folder.size();
    std::wstring native;
    if (!win32::ResolveBeneath(m_pHeld->strTarget, folder.substr(0, end), native)) return;
    if (::GetFileAttributesW(native.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    if (FileOperationFails(FileOperation::kCreateFolder)) return;
    if (!::CreateDirectoryW(native.c_str(), nullptr)) return;
  }
}

}  // namespace vorpa::platform
