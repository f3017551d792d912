/*
 * Mounts a size-limited tmpfs for a scope and makes repeatable filler bytes for it; a failed mount
 * is reported through a reason string, not an exception.
 */
#include "support/posix/small_mount.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace vorpa::test {

CScopedSmallMount::CScopedSmallMount(const std::filesystem::path& folder, std::size_t bytes,
                                     std::size_t inodes)
    : m_folder(folder) {
  if (::geteuid() != 0) {
    m_strWhyNot = "mounting a small tmpfs needs root";
    return;
  }
  std::filesystem::create_directories(folder);
  std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  // Left out for 0, so that the kernel's default limit applies.
  if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    m_strWhyNot = std::string("mount -t tmpfs failed: ") + std::strerror(errno);
    return;
  }
  m_bMounted = true;
}

CScopedSmallMount::~CScopedSmallMount() {
  // Without this check, a failed constructor would lead to unmounting something this object never
  // mounted.
  if (!m_bMounted) return;
  // A file still open on it (a failed test's) must not keep it mounted.
  if (::umount(m_folder.c_str()) != 0) ::umount2(m_folder.c_str(), MNT_DETACH);
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  // Keeps the low byte of each 32-bit draw; the same seed gives the same bytes.
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

}  // namespace vorpa::test
