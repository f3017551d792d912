// CompressFile and UncompressFile: the trimmed copy is only the emptiness
// test; the codec gets the caller's string as it is.
#include <exception>

#include "codec/bzip2_codec.h"
#include "interface/arguments.h"
#include "interface/operations.h"
#include "vorpa.h"

namespace vorpa {
namespace {

template <typename Run>
std::int32_t RunSingleFile(const char16_t* path, Run run) noexcept {
  try {
    if (TrimmedArgument(path).empty()) return VORPA_EMPTY_PATH;
    CBZip2Codec codec(nullptr);
    return run(codec, CopyArgument(path)) ? VORPA_OK : VORPA_STEP_2;
  } catch (...) {
    return VORPA_STEP_2;
  }
}

constexpr std::int32_t kBlockSize = 9;

}  // namespace

std::int32_t RunCompressFile(const char16_t* path) noexcept {
  return RunSingleFile(path, [](CBZip2Codec& codec, const std::u16string& source) {
    return codec.Compress(source, std::nullopt, kBlockSize);
  });
}

std::int32_t RunUncompressFile(const char16_t* path) noexcept {
  return RunSingleFile(path, [](CBZip2Codec& codec, const std::u16string& source) {
    return codec.Decompress(source, std::nullopt);
  });
}

}  // namespace vorpa
