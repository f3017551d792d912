// A POSIX file descriptor that closes itself.
#pragma once

#include <unistd.h>

#include <utility>

namespace vorpa::platform::posix {

// Sole owner of a descriptor: it can be moved but not copied, so two objects do not close the same
// number. -1 stands for none.
class CPosixDescriptor {
 public:
  CPosixDescriptor() = default;
  explicit CPosixDescriptor(int fd) : m_fd(fd) {}
  ~CPosixDescriptor() { Reset(); }
  CPosixDescriptor(CPosixDescriptor&& other) noexcept : m_fd(other.Release()) {}
  CPosixDescriptor& operator=(CPosixDescriptor&& other) noexcept {
    // The other object gives up its descriptor before the one held here is closed.
    if (this != &other) Reset(other.Release());
    return *this;
  }
  CPosixDescriptor(const CPosixDescriptor&) = delete;
  CPosixDescriptor& operator=(const CPosixDescriptor&) = delete;

  int Get() const { return m_fd; }
  bool IsValid() const { return m_fd >= 0; }
  // From here on the caller must close it.
  int Release() { return std::exchange(m_fd, -1); }
  // `fd` must not be the descriptor already held: it would be closed and then kept.
  void Reset(int fd = -1) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }

 private:
  int m_fd = -1;
};

}  // namespace vorpa::platform::posix
