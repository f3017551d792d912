#include "support/bzip2_reference.h"

#include <bzlib.h>

#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

// Decodes the stream that starts at `input`, appending to `output`; the
// bytes it took, or nullopt when the stream is damaged or ends early.
std::optional<std::size_t> DecodeOneStream(std::string_view input, std::string& output) {
  bz_stream stream{};
  if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return std::nullopt;
  stream.next_in = const_cast<char*>(input.data());  // libbz2 never writes through it
  stream.avail_in = static_cast<unsigned>(input.size());
  char buffer[65536];
  int result = BZ_OK;
  while (result == BZ_OK) {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    result = BZ2_bzDecompress(&stream);
    output.append(buffer, sizeof buffer - stream.avail_out);
    if (result == BZ_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // ends early
  }
  const std::size_t taken = input.size() - stream.avail_in;
  BZ2_bzDecompressEnd(&stream);
  if (result != BZ_STREAM_END) return std::nullopt;
  return taken;
}

}  // namespace

std::optional<std::string> DecompressWithReference(const std::filesystem::path& file) {
  if (!std::filesystem::is_regular_file(file)) return std::nullopt;
  const std::string input = ReadBytes(file);
  if (input.empty()) return std::nullopt;
  std::string output;
  for (std::size_t start = 0; start < input.size();) {
    const auto taken = DecodeOneStream(std::string_view(input).substr(start), output);
    if (!taken) return std::nullopt;
    start += *taken;
  }
  return output;
}

bool IsCompleteBzip2File(const std::filesystem::path& file) {
  return DecompressWithReference(file).has_value();
}

}  // namespace vorpa::test
