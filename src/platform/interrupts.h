// Ending the process in order when the user interrupts it (POSIX: SIGINT,
// SIGTERM, SIGHUP; Windows: Ctrl+C, Ctrl+Break, the console closing).
#pragma once

#include <functional>

namespace vorpa::platform {

// From now on an interrupt is taken by a thread of its own: it removes the
// live temporary paths (temporary_paths.h), which keeps every final name as
// it was, calls `onInterrupt` with the signal's number, and ends the process
// with 128 + that number. Call it before any other thread starts: on POSIX
// the signals are blocked in every thread but that one.
void EndOnInterrupt(std::function<void(int signal)> onInterrupt);

// A write past the process's file size limit (POSIX: ulimit -f) fails as a
// write (EFBIG) instead of killing the process with SIGXFSZ, so that the
// caller can remove what it wrote. Nothing to do on Windows.
void FailWritesPastTheSizeLimit();

}  // namespace vorpa::platform
