// A test seam of the file layer: the N-th file operation of one kind fails
// as the system would let it fail (an open gives false; a read, write, flush
// close or rename raises CFileException; a removal or a folder creation gives
// false), and a count of the open handles shows that every path closes what
// it opened. Only the suites' platform has it (VORPA_TEST_SEAMS); in what we
// ship the backends' checks compile to nothing.
#pragma once

namespace vorpa::platform {

enum class FileOperation { kOpen, kRead, kWrite, kFlush, kClose, kRemove, kRename, kCreateFolder };

#ifdef VORPA_TEST_SEAMS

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

#else

// Evaluated as the backends compile, so no call and no symbol is left of
// them, not even unoptimised.
consteval bool FileOperationFails(FileOperation) { return false; }
consteval void NoteFileOpened() {}
consteval void NoteFileClosed() {}

#endif

}  // namespace vorpa::platform
