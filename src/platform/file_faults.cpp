/*
 * Makes one chosen file operation fail and counts open files. A CScopedFileFault fills the single
 * shared slot, FileOperationFails counts matching operations down in it, and the destructor
 * empties it. The open count is separate and runs whether or not a fault is set.
 */
#include "platform/file_faults.h"

#include <atomic>
#include <optional>

namespace vorpa::platform {
namespace {

struct Fault {
  FileOperation kind;
  int remaining;
  bool bFired = false;
};

std::optional<Fault>& ActiveFault() {
  static std::optional<Fault> fault;
  return fault;
}

std::atomic<int> g_openFiles{0};

}  // namespace

CScopedFileFault::CScopedFileFault(FileOperation kind, int nth) {
  ActiveFault() = Fault{kind, nth};
}

CScopedFileFault::~CScopedFileFault() { ActiveFault().reset(); }

bool CScopedFileFault::HasFired() const { return ActiveFault() && ActiveFault()->bFired; }

bool FileOperationFails(FileOperation operation) {
  auto& fault = ActiveFault();
  if (!fault || fault->kind != operation || fault->bFired) return false;
  // With nth = 3, remaining drops to 2 and 1, which pass, then to 0, which fails.
  if (--fault->remaining > 0) return false;
  // Keeps later operations passing, so a fault strikes once.
  fault->bFired = true;
  return true;
}

void NoteFileOpened() { ++g_openFiles; }
void NoteFileClosed() { --g_openFiles; }
int OpenFileCount() { return g_openFiles; }

}  // namespace vorpa::platform
