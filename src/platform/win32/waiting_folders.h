// Private temporary folders that cannot go yet because a file inside is
// still open: Win32 keeps the name of an open file (delete-on-close or
// not) until its last handle closes, and a folder that holds a name cannot
// be removed. Such a folder is removed right after that handle closes.
#pragma once

#include <string>

namespace vorpa::platform::win32 {

// Removes the live temporary folder `folder` with all it holds; what an open
// file keeps there goes once the file closes (NoteFileClosedAt).
void RemoveTemporaryFolderWhenFree(const std::u16string& folder);

// `folder` is removed, with all it holds, once a file inside it closes and
// nothing else holds it. For a folder whose only file is already doomed.
void RemoveTemporaryFolderAfterItsFiles(const std::u16string& folder);

// After a handle of the file at `path` was closed: the waiting folders that
// hold it are tried again.
void NoteFileClosedAt(const std::u16string& path);

}  // namespace vorpa::platform::win32
