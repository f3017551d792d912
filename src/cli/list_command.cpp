// list: one line per entry (size, last-write time, path; with -l the three
// times in local time) and a total, printed once the whole archive has read
// (a damaged archive lists nothing). "-" reads standard input.
#include <unordered_map>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/entry_text.h"
#include "cli/outcome_words.h"
#include "cli/pipeline_feeds.h"
#include "cli/shown_text.h"
#include "platform/text.h"
#include "tool/archive_check.h"
#include "tool/engine_file.h"
#include "tool/tree_survey.h"

namespace vorpa::cli {
namespace {

// Each entry with its node's mode and owners where the tree's account has
// them; then its links and folders.
std::string LongListing(const std::vector<EntryRecord>& heads,
                        const std::vector<tool::NodeRecord>& tree) {
  std::unordered_map<std::u16string, const tool::NodeRecord*> files;
  for (const tool::NodeRecord& record : tree) {
    if (record.type == tool::NodeType::kFile) {
      if (auto entry = tool::EntryPathOf(record.strPath)) files.emplace(*entry, &record);
    }
  }
  // A second name shows its file's.
  for (const tool::NodeRecord& record : tree) {
    const auto entry = tool::EntryPathOf(record.strPath);
    const auto first = tool::EntryPathOf(record.strLink);
    if (record.type != tool::NodeType::kHardLink || !entry || !first) continue;
    if (const auto found = files.find(*first); found != files.end()) {
      files.emplace(*entry, found->second);
    }
  }
  std::string listing;
  for (const EntryRecord& head : heads) {
    const auto found = files.find(head.strFolder + head.strName);
    if (found != files.end()) listing += NodeColumns(*found->second);
    listing += LongListingLine(head);
  }
  for (const tool::NodeRecord& record : tree) {
    const bool bNode =
        record.type == tool::NodeType::kSymbolicLink || record.type == tool::NodeType::kFolder;
    if (bNode) listing += NodeListingLine(record);
  }
  return listing;
}

}  // namespace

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
  // -l waits for the archive's account of the tree, which follows the
  // package, to put each file's mode and owners before it.
  std::vector<EntryRecord> heads;
  const auto visit = [&](const EntryRecord& head) {
    if (line.bLong) {
      heads.push_back(head);
    } else {
      listing += ListingLine(head);
    }
    ++count;
    bytes += ShownSize(head);
  };
  const auto reading = [&progress](std::uint64_t consumed, std::uint64_t size) {
    ShowDecompressing(progress, consumed, size);
  };
  std::vector<tool::NodeRecord> tree;
  const tool::WalkOutcome outcome = tool::ListArchive(*path, tool::ThreadsToUse(line.nThreads),
                                                      visit, reading, line.bLong ? &tree : nullptr);
  if (outcome.read != tool::ArchiveRead::kRead) {
    progress.End(false, MessageLine(name, ArchiveReadText(outcome.read, *path)));
    return kArchiveUnreadable;
  }
  progress.End(true);
  if (line.bLong) listing = LongListing(heads, tree);
  WriteStdout(listing + TotalLine(count, bytes));
  return kArchiveSound;
}

}  // namespace vorpa::cli
