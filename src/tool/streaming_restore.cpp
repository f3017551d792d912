/*
 * Runs a restore as one walk over the archive that feeds two consumers: the staging takes entries
 * and progress, the supplement reading takes the bytes behind the package. Both must end well
 * before staged files are placed, and the tree's account is applied after that. The steps share
 * one outcome, and an early return leaves its status there for the caller.
 */
#include "tool/streaming_restore.h"

#include <new>

#include "platform/tree_nodes.h"
#include "tool/exclusion.h"
#include "tool/package_walk.h"
#include "tool/staged_restore.h"
#include "tool/stripped_paths.h"
#include "tool/supplement_reading.h"

namespace vorpa::tool {
namespace {

RestoreOutcome Failed(RestoreStatus status, Reason reason) {
  RestoreOutcome outcome;
  outcome.status = status;
  outcome.reason = std::move(reason);
  return outcome;
}

// The restore's words for why the reading stopped short.
void TellWalkFailure(const WalkOutcome& walk, RestoreOutcome& outcome) {
  // A failed open or read carries the OS error, damaged data the decoder's own result.
  // kTemporaryNotWritten stands here for failed reads of the archive.
  switch (walk.read) {
    case ArchiveRead::kNotOpened:
      outcome.status = RestoreStatus::kArchiveNotOpened;
      outcome.reason = Reason::System(walk.nOsError);
      return;
    case ArchiveRead::kReadFailed:
      outcome.status = RestoreStatus::kTemporaryNotWritten;
      outcome.reason = Reason::System(walk.nOsError);
      return;
    case ArchiveRead::kStreamDamaged:
      outcome.status = RestoreStatus::kNotDecompressed;
      outcome.detail = walk.detail;
      return;
    case ArchiveRead::kStopped: return;  // the staging said why
    default: outcome.status = RestoreStatus::kNoPackage; return;
  }
}

void Restore(const std::u16string& archivePath, const std::u16string& folder,
             const StreamingRestoreOptions& options, IRestoreEvents& events,
             RestoreOutcome& outcome) {
  CStagedRestore restore(folder, options, events, outcome);  // discards unless placed
  const auto stage = [&restore, &options](const EntryRecord& head, CPackageReader& reader) {
    if (options.nStripLevels == 0) return restore.Stage(head, reader);
    // With two levels dropped, the folder "a\b\" becomes empty; with three there is no stripped
    // head, and the true returned lets the walk go on to later entries.
    const auto stripped = StrippedHead(head, options.nStripLevels);
    return !stripped || restore.Stage(*stripped, reader);  // too few levels: left out
  };
  const auto progress = [&restore](std::uint64_t consumed, std::uint64_t size) {
    restore.Consumed(consumed, size);
  };
  CSupplementReading supplement;
  const auto trailing = [&supplement](std::string_view bytes) { supplement.Feed(bytes); };
  const WalkOutcome walk = WalkArchive(archivePath, options.nThreads, stage, progress, trailing);
  if (walk.read != ArchiveRead::kRead) {
    TellWalkFailure(walk, outcome);
    return;
  }
  // Asked before Place, because a malformed account has to refuse the archive while the staged
  // files can still be discarded.
  const CSupplementReading::State tree = supplement.Finish();
  if (tree == CSupplementReading::State::kMalformed) {
    outcome.status = RestoreStatus::kSupplementDamaged;
    return;
  }
  events.Checking();
  // Place reports through the outcome, so the status is tested again below before the tree's nodes
  // are applied.
  restore.Place();
  // Windows keeps no tree's nodes: its restore reads past the account.
  if (tree == CSupplementReading::State::kRead && outcome.status == RestoreStatus::kRestored &&
      platform::HasTreeNodes()) {
    const CExclusion exclusion(options.choice.excludes);
    restore.ApplyTree(supplement, [&](NodeRecord&& record) {
      return ChosenNode(std::move(record), exclusion, options.nStripLevels);
    });
  }
}

}  // namespace

RestoreOutcome RestoreStreaming(const std::u16string& archivePath, const std::u16string& folder,
                                const StreamingRestoreOptions& options, IRestoreEvents& events) {
  RestoreOutcome outcome;
  try {
    Restore(archivePath, folder, options, events, outcome);
  } catch (const std::bad_alloc& failure) {
    // The staging object is already destroyed here, so files not yet placed were discarded before
    // the failure is reported.
    return Failed(RestoreStatus::kDecompressionFailed, ReasonOf(failure));
  }
  return outcome;
}

}  // namespace vorpa::tool
