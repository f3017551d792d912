// What the tests ask of the OS where POSIX and Windows spell it differently;
// one implementation per platform (posix/ and win32/, picked by CMake).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vorpa::test {

// Makes `folder` the temporary folder the library's backend asks the OS for
// (TMPDIR on POSIX; TMP, which GetTempPathW reads first, on Windows) for this
// object's lifetime, then puts back what was there.
class CScopedTempFolder {
 public:
  explicit CScopedTempFolder(const std::filesystem::path& folder);
  ~CScopedTempFolder();
  CScopedTempFolder(const CScopedTempFolder&) = delete;
  CScopedTempFolder& operator=(const CScopedTempFolder&) = delete;

 private:
  std::optional<std::filesystem::path::string_type> m_previous;
};

// Sets a file's last-access and last-write times, in seconds since 1970 UTC.
void SetFileTimes(const std::filesystem::path& file, std::int64_t accessTime,
                  std::int64_t writeTime);

}  // namespace vorpa::test
