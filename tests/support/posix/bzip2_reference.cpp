/*
 * Runs the bzip2 tool through the shell, taking decompressed bytes from a pipe and the verdict on
 * a file from the exit status.
 */
#include "support/bzip2_reference.h"

#include <sys/wait.h>

#include <cstdio>
#include <memory>

#include "support/gcc_restrict.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

// Our scratch paths hold no single quote.
VORPA_BEGIN_IGNORING_GCC_RESTRICT
std::string Quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }
VORPA_END_IGNORING_GCC_RESTRICT

}  // namespace

std::optional<std::string> DecompressWithReference(const std::filesystem::path& file) {
  const std::string command = "bzip2 -dc " + Quoted(file) + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    bytes.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  // The status is known only after the pipe is drained and closed. Output that came before an
  // error is dropped here, so a damaged file never yields partial bytes.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return bytes;
}

bool IsCompleteBzip2File(const std::filesystem::path& file) {
  return std::filesystem::is_regular_file(file) &&
         Shell("bzip2 -tq " + Quoted(file) + " 2>/dev/null") == 0;
}

}  // namespace vorpa::test
