// One reading of an archive's package, record by record as the bytes arrive:
// a compressed archive through the parallel decoder (verified blocks only,
// no decompressed copy anywhere), a package file as it is. The header and
// version are checked on the first bytes, so a foreign archive, or a bomb,
// is refused before anything else is decoded. restore, list and verify all
// read through here, so they accept and refuse the same archives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/parallel_decompressor.h"
#include "package/entry_record.h"
#include "package/package_reader.h"
#include "tool/archive_reader.h"

namespace vorpa::tool {

struct WalkOutcome {
  ArchiveRead read = ArchiveRead::kRead;
  engine::CParallelDecompressor::Result detail = engine::CParallelDecompressor::Result::kOk;
  int nOsError = 0;  // kNotOpened, kReadFailed
};

// Called for each record head in order; it may read the contents through
// `reader` or leave them, and may stop the walk by returning false (the
// outcome is then kStopped).
using RecordVisit = std::function<bool(const EntryRecord& head, CPackageReader& reader)>;
// The bytes that follow the package, in pieces as they arrive.
using TrailingVisit = std::function<void(std::string_view bytes)>;
// Archive bytes consumed of its size (0: not known, as for a pipe).
using WalkProgress = std::function<void(std::uint64_t consumed, std::uint64_t size)>;

// `path` "-" is standard input. kRead only when every record arrived whole
// and the bzip2 data checked out to its end (every block, every stream's
// CRC). `visit` keeps its own file failures: a CFileException out of it is
// taken for the archive's read. Whatever else it raises passes, after the
// decoder has stopped. A compressed archive and a package file are told
// apart by their first bytes, not by the name.
WalkOutcome WalkArchive(const std::u16string& path, unsigned threads, const RecordVisit& visit,
                        const WalkProgress& progress = {}, const TrailingVisit& trailing = {});

}  // namespace vorpa::tool
