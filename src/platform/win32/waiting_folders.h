// Private temporary folders that cannot go yet because a file inside is
// still open: Win32 keeps the name of an open file (delete-on-close or
// not) until its last handle closes, and a folder that holds a name cannot
// be removed. Such a folder is removed right after that handle closes.
#pragma once

#include <string>

namespace vorpa::platform::win32 {

// Keeps a handle on the new private folder `folder` until it is removed, so
// that a sweep of another process (RemoveAbandonedTemporaryFolders) leaves
// it alone. False when the folder is no longer there to hold, or another
// sweep holds it: the caller takes another name.
bool HoldTemporaryFolder(const std::u16string& folder);

// Lets go of the hold on `folder`, if there is one.
void ReleaseTemporaryFolder(const std::u16string& folder);

// Removes the private folders of the pattern `pattern` (a full "\\?\" path
// with wildcards) that no live process holds: what a killed run left.
void RemoveAbandonedTemporaryFolders(const std::wstring& folder, const std::wstring& pattern);

// Removes the live temporary folder `folder` with all it holds; what an open
// file keeps there goes once the file closes (RemoveFoldersFreedBy).
void RemoveTemporaryFolderWhenFree(const std::u16string& folder);

// `folder` is removed, with all it holds, once a file inside it closes and
// nothing else holds it. For a folder whose only file is already doomed.
void RemoveTemporaryFolderAfterItsFiles(const std::u16string& folder);

// After a handle of the file at `path` was closed: the waiting folders that
// hold it are tried again.
void RemoveFoldersFreedBy(const std::u16string& path);

}  // namespace vorpa::platform::win32
