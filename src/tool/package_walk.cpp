/*
 * Reads an archive once from front to back and passes its records to a visitor. WalkArchive opens
 * the input and turns exceptions into outcomes, while Walk puts a CDecodedSource between input and
 * package reader if the archive is compressed. The order is fixed: records, the last record's
 * contents, the bytes after the package, then the decoder's final verdict.
 */
#include "tool/package_walk.h"

#include <new>
#include <optional>

#include "engine/byte_stream.h"
#include "tool/archive_input.h"
#include "tool/decoded_source.h"
#include "tool/package_file.h"

namespace vorpa::tool {
namespace {

using Result = engine::CParallelDecompressor::Result;

// Why the package reader stopped short: the decoder's failure, if it had
// one by then, else the package itself.
WalkOutcome ReaderFailure(const CDecodedSource* decoded) {
  // Damaged bzip2 data also makes the package look cut short, so the decoder's verdict goes first.
  if (decoded && decoded->HasFailed()) return {ArchiveRead::kStreamDamaged, decoded->Verdict()};
  return {ArchiveRead::kNoPackage};
}

WalkOutcome Walk(CArchiveInput& input, unsigned threads, const RecordVisit& visit,
                 const WalkProgress& progress, const TrailingVisit& trailing) {
  // Declared outside the branch and before the reader, because `source` and the reader go on using
  // it until Walk ends.
  std::optional<CDecodedSource> decoded;
  platform::IByteSource* source = &input;
  if (input.IsCompressed()) {
    CDecodedSource::Fallback fallback;
    // The fallback opens the archive again by its path, so input that cannot be read twice gets an
    // empty one.
    if (input.IsRereadable()) {
      fallback = [path = input.GetPath()](platform::CFile& package) {
        return DecompressToPackageFile(path, package) == PackageFileOutcome::kReady;
      };
    }
    const std::uint64_t size = input.GetSize();
    decoded.emplace(
        input, threads,
        [&progress, size](std::uint64_t consumed) {
          if (progress) progress(consumed, size);
        },
        std::move(fallback));
    source = &*decoded;
  }
  CDecodedSource* pDecoded = decoded ? &*decoded : nullptr;
  CPackageReader reader(*source);
  try {
    if (!reader.Start()) return ReaderFailure(pDecoded);
    while (reader.HasNext()) {
      const EntryRecord head = reader.NextHead();
      // Stopping here skips Finish, so kStopped says nothing about the rest of the data.
      if (!visit(head, reader)) return {ArchiveRead::kStopped};
    }
    // The visitor may have left the last record's contents unread; they must be passed before the
    // bytes behind the package can be read.
    reader.SkipContents();
    if (trailing) {
      char rest[1 << 14];
      for (std::size_t got; (got = reader.ReadPastEnd(rest, sizeof rest)) > 0;) {
        trailing(std::string_view(rest, got));
      }
    }
  } catch (const CArchiveException&) {
    return ReaderFailure(pDecoded);
  }
  if (!decoded) return {};
  // The records can all have arrived while a later part of the stream is damaged; only this
  // verdict shows it.
  const Result verdict = decoded->Finish();
  if (verdict != Result::kOk) return {ArchiveRead::kStreamDamaged, verdict};
  return {};
}

}  // namespace

WalkOutcome WalkArchive(const std::u16string& path, unsigned threads, const RecordVisit& visit,
                        const WalkProgress& progress, const TrailingVisit& trailing) {
  CArchiveInput input;
  if (!input.Open(path)) return {ArchiveRead::kNotOpened, Result::kOk, input.LastOpenError()};
  try {
    return Walk(input, threads, visit, progress, trailing);
  } catch (const platform::CFileException& failure) {  // the archive's reads
    return {ArchiveRead::kReadFailed, Result::kOk, failure.OsError()};
  } catch (const std::bad_alloc&) {
    return {ArchiveRead::kStreamDamaged, Result::kDataError};
  } catch (const engine::CEngineError&) {
    return {ArchiveRead::kStreamDamaged, Result::kDataError};
  }
}

}  // namespace vorpa::tool
