// list: one line per entry (size, last-write time, path; with -l the three
// times in local time) and a total.
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/entry_text.h"
#include "cli/outcome_words.h"
#include "platform/text.h"
#include "tool/archive_reader.h"
#include "tool/engine_file.h"

namespace vorpa::cli {

int RunList(const CommandLine& line) {
  const std::string& name = line.operands[0];
  const auto path = platform::Utf8ToUtf16(name);
  CProgressLine progress(ProgressOptions(line.bQuiet, line.bNoProgress));
  progress.Attach();
  progress.Begin("list", name);
  CTarArchive archive;
  const tool::ArchiveRead outcome =
      path ? tool::ReadArchive(*path, archive, tool::ThreadsToUse(line.nThreads))
           : tool::ArchiveRead::kNotOpened;
  if (outcome != tool::ArchiveRead::kRead) {
    progress.End(false, MessageLine(name, path ? ArchiveReadText(outcome, *path)
                                               : "cannot be opened: the name is not valid UTF-8"));
    return kArchiveUnreadable;
  }
  progress.End(true);

  std::string listing;
  std::int64_t bytes = 0;
  for (int i = 0; i < archive.GetCount(); ++i) {
    const CTarEntry& entry = archive.GetAt(i);
    listing += line.bLong ? LongListingLine(entry) : ListingLine(entry);
    bytes += ShownSize(entry);
  }
  WriteStdout(listing + TotalLine(archive.GetCount(), bytes));
  return kArchiveSound;
}

}  // namespace vorpa::cli
