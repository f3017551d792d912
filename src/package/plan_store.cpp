/*
 * Writes one record for every planned file, whatever became of it since, because the count goes
 * out first and the writer refuses to finish short. StorePlan owns one buffer and one hold on the
 * base folder and lends both to StoreFile. A file that fails its checks before copying gets a
 * record of zeros; one that changes during the copy keeps what was read, padded to size. Both are
 * listed in the report.
 */
#include "package/plan_store.h"

#include <algorithm>
#include <memory>

#include "package/package_writer.h"
#include "package/tar_entry.h"
#include "platform/beneath_folders.h"
#include "platform/file.h"
#include "platform/filesystem.h"

namespace vorpa {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

// Copies up to `size` bytes of `file` into the writer; the number copied.
std::uint64_t CopyContents(platform::CFile& file, std::uint64_t size, CPackageWriter& writer,
                           std::byte* chunk) {
  std::uint64_t done = 0;
  try {
    while (done < size) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - done));
      const std::size_t got = file.Read(chunk, want);
      if (got == 0) break;
      writer.PutContents(chunk, got);
      done += got;
    }
  } catch (const platform::CFileException&) {  // a failed read: what was read is stored
  }
  return done;
}

void PadWithZeros(std::uint64_t count, CPackageWriter& writer, std::byte* chunk) {
  // One fill serves all pieces, since PutContents only reads the buffer: a count of 3 MiB clears 1
  // MiB and sends it three times.
  std::fill_n(chunk, std::min<std::uint64_t>(count, kChunk), std::byte{0});
  while (count > 0) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, count));
    writer.PutContents(chunk, piece);
    count -= piece;
  }
}

// Whether the file has more bytes than were read: it grew meanwhile.
bool HasMore(platform::CFile& file, std::byte* chunk) {
  try {
    // Overwrites the buffer's first byte, so the contents must already have gone to the writer. It
    // probes for growth only from the position where the copy ended.
    return file.Read(chunk, 1) > 0;
  } catch (const platform::CFileException&) {
    return false;
  }
}

bool IsSameFile(const platform::FileStatus& a, const platform::FileStatus& b) {
  // An index of 0 counts as no identity, so two such files never match.
  return a.nFileIndex != 0 && a.nFileIndex == b.nFileIndex && a.nDevice == b.nDevice;
}

// The record holds the size the plan saw; the file must still be the one
// the plan saw (the same file, size and last write), read to its end
// without a change. Otherwise the record holds no byte of it.
void StoreFile(const CBackupPlan& plan, const PlannedFile& planned, platform::CBeneathFolders& base,
               CPackageWriter& writer, std::byte* chunk, PlanStoreReport& report) {
  const std::u16string path = plan.PathOf(planned);
  const auto size = planned.status.nSize;
  EntryRecord head{planned.strName, plan.RelativeFolderOf(planned), static_cast<std::int32_t>(size),
                   TimesOf(planned.status)};
  // The head keeps the planned size and zeros fill it, since the writer would otherwise refuse the
  // next entry. nBytesStored is left alone, so the hook gets 0 for this file.
  const auto leaveEmpty = [&](ChangedFile::Change change, int osError) {
    writer.BeginEntry(head);
    PadWithZeros(size, writer, chunk);
    report.changed.push_back({path, change, osError});
  };
  platform::CFile file;
  if (!file.OpenBeneathForReading(base, plan.RelativePathOf(planned), platform::ShareMode::kRead,
                                  plan.GetLinkRule())) {
    const bool bReplaced = file.LastOpenMetNoFile();
    leaveEmpty(bReplaced ? ChangedFile::Change::kReplaced : ChangedFile::Change::kNotOpened,
               bReplaced ? 0 : file.LastOpenError());
    return;
  }
  platform::FileStatus before;
  if (!file.GetStatus(before) || !platform::IsSameUnchangedFile(planned.status, before)) {
    // The same index and device with a new last-write time is kChanged; a different index is
    // kReplaced.
    leaveEmpty(IsSameFile(planned.status, before) ? ChangedFile::Change::kChanged
                                                  : ChangedFile::Change::kReplaced,
               0);
    return;
  }
  writer.BeginEntry(head);
  const std::uint64_t copied = CopyContents(file, size, writer, chunk);
  platform::FileStatus after;
  // The order matters: growth is probed only after a full copy, and the status is taken after the
  // last read, so that a write during the copy can show in it.
  const bool bChanged = copied < size || HasMore(file, chunk) || !file.GetStatus(after) ||
                        !platform::IsSameUnchangedFile(before, after);
  if (copied < size) PadWithZeros(size - copied, writer, chunk);
  if (bChanged) report.changed.push_back({path, ChangedFile::Change::kChanged, 0});
  // Padding counts here too, so the hook gets the planned size even if the file came up short.
  report.nBytesStored += size;
}

}  // namespace

PlanStoreReport StorePlan(const CBackupPlan& plan, platform::IByteSink& sink,
                          const StoredFileHook& stored) {
  PlanStoreReport report;
  auto chunk = std::make_unique_for_overwrite<std::byte[]>(kChunk);
  CPackageWriter writer(sink, static_cast<std::uint32_t>(plan.GetFiles().size()));
  platform::CBeneathFolders base(plan.GetBaseFolder());
  for (const PlannedFile& planned : plan.GetFiles()) {
    const std::uint64_t before = report.nBytesStored;
    StoreFile(plan, planned, base, writer, chunk.get(), report);
    if (stored) stored(plan.PathOf(planned), report.nBytesStored - before);
  }
  writer.Finish();
  return report;
}

}  // namespace vorpa
