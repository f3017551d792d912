/*
 * Redirects TMPDIR for a scope and stamps file times through POSIX calls.
 */
#include "support/os_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

namespace vorpa::test {

CScopedTempFolder::CScopedTempFolder(const std::filesystem::path& folder) {
  // Copied before setenv, which may invalidate getenv's pointer. An unset variable leaves
  // m_previous empty, so the destructor can tell it from one set to "".
  if (const char* previous = std::getenv("TMPDIR")) m_previous = previous;
  ::setenv("TMPDIR", folder.c_str(), 1);
}

CScopedTempFolder::~CScopedTempFolder() {
  if (m_previous) {
    ::setenv("TMPDIR", m_previous->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

void SetFileTimes(const std::filesystem::path& file, std::int64_t accessTime,
                  std::int64_t writeTime) {
  const timespec times[2] = {{static_cast<time_t>(accessTime), 0},
                             {static_cast<time_t>(writeTime), 0}};
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

}  // namespace vorpa::test
