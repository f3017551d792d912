#include "package/plan_store.h"

#include <algorithm>
#include <memory>

#include "package/package_writer.h"
#include "package/tar_entry.h"
#include "platform/file.h"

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
  std::fill_n(chunk, std::min<std::uint64_t>(count, kChunk), std::byte{0});
  while (count > 0) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, count));
    writer.PutContents(chunk, piece);
    count -= piece;
  }
}

// The size now, from the open file; one grown past the format's limit is
// stored as far as the limit allows.
std::int32_t StoredSize(const platform::CFile& file) {
  return static_cast<std::int32_t>(
      std::min<std::uint64_t>(file.GetLength(), CTarEntry::kSizeLimit - 1));
}

void StoreFile(const CBackupPlan& plan, const PlannedFile& planned, CPackageWriter& writer,
               std::byte* chunk, PlanStoreReport& report) {
  const std::u16string path = plan.PathOf(planned);
  EntryRecord head{planned.strName, plan.RelativeFolderOf(planned), 0, TimesOf(planned.status)};
  platform::CFile file;
  if (!file.OpenForReading(path, platform::ShareMode::kRead)) {
    writer.BeginEntry(head);
    report.changed.push_back({path, ChangedFile::Change::kNotOpened, file.LastOpenError()});
    return;
  }
  head.nSize = StoredSize(file);
  writer.BeginEntry(head);
  const auto size = static_cast<std::uint64_t>(head.nSize);
  const std::uint64_t copied = CopyContents(file, size, writer, chunk);
  if (copied < size) {
    PadWithZeros(size - copied, writer, chunk);
    report.changed.push_back({path, ChangedFile::Change::kShrank, 0, size - copied});
  }
  report.nBytesStored += size;
}

}  // namespace

PlanStoreReport StorePlan(const CBackupPlan& plan, platform::IByteSink& sink,
                          const StoredFileHook& stored) {
  PlanStoreReport report;
  auto chunk = std::make_unique_for_overwrite<std::byte[]>(kChunk);
  CPackageWriter writer(sink, static_cast<std::uint32_t>(plan.GetFiles().size()));
  for (const PlannedFile& planned : plan.GetFiles()) {
    const std::uint64_t before = report.nBytesStored;
    StoreFile(plan, planned, writer, chunk.get(), report);
    if (stored) stored(plan.PathOf(planned), report.nBytesStored - before);
  }
  writer.Finish();
  return report;
}

}  // namespace vorpa
