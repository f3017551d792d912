// The package inside a compressed archive, decompressed into a temporary
// file that has no name (private to this process, gone whatever ends it).
// Above one thread the parallel engine decodes it, falling back to the codec
// beyond the engine's limits; on one thread the codec does, as the exports
// do, and its file is detached as soon as it is open. Used by restore, list
// and verify.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/parallel_decompressor.h"
#include "platform/file.h"

namespace vorpa::tool {

enum class PackageFileOutcome {
  kReady,            // `package` is open at its start
  kNoTemporaryFile,  // nothing could be made in the temporary folder
  kNotDecompressed,  // the bzip2 data fails; `detail` says how
};

struct PackageFileResult {
  PackageFileOutcome outcome = PackageFileOutcome::kReady;
  engine::CParallelDecompressor::Result detail = engine::CParallelDecompressor::Result::kOk;
};

// Raises CFileException when reading the archive or writing the package
// fails (a full temporary folder among others), and what the engine raises.
// `progress` hears the archive's bytes consumed of its size (parallel only;
// the codec's notifications tell the rest).
using DecodeProgress = std::function<void(std::uint64_t consumed, std::uint64_t size)>;
PackageFileResult DecompressToPackageFile(const std::u16string& archive, unsigned threads,
                                          platform::CFile& package,
                                          const DecodeProgress& progress = {});

}  // namespace vorpa::tool
