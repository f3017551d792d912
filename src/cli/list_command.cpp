// list: one line per entry (size, last-write time, path; with -l the three
// times in local time) and a total, printed once the whole archive has read
// (a damaged archive lists nothing). "-" reads standard input.
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/entry_text.h"
#include "cli/outcome_words.h"
#include "cli/pipeline_feeds.h"
#include "cli/shown_text.h"
#include "platform/text.h"
#include "tool/archive_check.h"
#include "tool/engine_file.h"

namespace vorpa::cli {

int RunList(const CommandLine& line) {
  const std::string& name = line.operands[0];
  const auto path = platform::Utf8ToUtf16(name);
  CProgressLine progress(ProgressOptions(line.bQuiet, line.bNoProgress));
  progress.Attach();
  progress.Begin("list", name);
  if (!path) {
    progress.End(false, MessageLine(name, "cannot be opened: the name is not valid UTF-8"));
    return kArchiveUnreadable;
  }
  std::string listing;
  int count = 0;
  std::int64_t bytes = 0;
  const auto visit = [&](const EntryRecord& head) {
    listing += line.bLong ? LongListingLine(head) : ListingLine(head);
    ++count;
    bytes += ShownSize(head);
  };
  const auto reading = [&progress](std::uint64_t consumed, std::uint64_t size) {
    ShowDecompressing(progress, consumed, size);
  };
  const tool::WalkOutcome outcome =
      tool::ListArchive(*path, tool::ThreadsToUse(line.nThreads), visit, reading);
  if (outcome.read != tool::ArchiveRead::kRead) {
    progress.End(false, MessageLine(name, ArchiveReadText(outcome.read, *path)));
    return kArchiveUnreadable;
  }
  progress.End(true);
  WriteStdout(listing + TotalLine(count, bytes));
  return kArchiveSound;
}

}  // namespace vorpa::cli
