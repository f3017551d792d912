// A small tmpfs mounted at a folder for the lifetime of the object, so that
// a test can fill a disk for real (POSIX, as root). Unmounted on
// destruction whatever the test left on it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace vorpa::test {

class CScopedSmallMount {
 public:
  // Creates `folder` and mounts a tmpfs of `bytes` there (and of `inodes`
  // files and folders, the root among them, unless 0); Mounted() tells
  // whether that worked, WhyNot() why not.
  CScopedSmallMount(const std::filesystem::path& folder, std::size_t bytes, std::size_t inodes = 0);
  ~CScopedSmallMount();
  CScopedSmallMount(const CScopedSmallMount&) = delete;
  CScopedSmallMount& operator=(const CScopedSmallMount&) = delete;

  bool Mounted() const { return m_bMounted; }
  const std::string& WhyNot() const { return m_strWhyNot; }

 private:
  std::filesystem::path m_folder;
  bool m_bMounted = false;
  std::string m_strWhyNot;
};

// Bytes that no compressor makes smaller.
std::string RandomBytes(std::size_t size, unsigned seed);

}  // namespace vorpa::test
