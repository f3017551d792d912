// A test seam of the file layer: the N-th file operation of one kind fails
// as the system would let it fail (an open gives false; a read, write, flush
// close or rename raises CFileException; a removal or a folder creation gives
// false), and a count of the open handles shows that every path closes what
// it opened.
#pragma once

namespace vorpa::platform {

enum class FileOperation { kOpen, kRead, kWrite, kFlush, kClose, kRemove, kRename, kCreateFolder };

class CScopedFileFault {
 public:
  // `nth` counts from 1; operations of other kinds pass.
  CScopedFileFault(FileOperation kind, int nth);
  ~CScopedFileFault();
  CScopedFileFault(const CScopedFileFault&) = delete;
  CScopedFileFault& operator=(const CScopedFileFault&) = delete;

  bool HasFired() const;
};

// For the backends: whether this operation is the one to fail.
bool FileOperationFails(FileOperation operation);

void NoteFileOpened();
void NoteFileClosed();
// Files of this process opened through CFile and not yet closed.
int OpenFileCount();

}  // namespace vorpa::platform
