// list: one line per entry (size, last-write time, path; with -l the three
// times in local time) and a total, printed once the whole archive has read
// (a damaged archive lists nothing). "-" reads standard input.
#include <optional>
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
#include "tool/restore_selection.h"
#include "tool/tree_survey.h"

namespace vorpa::cli {
namespace {

// The entries a restore with the same MEMBERs and --exclude would take.
tool::RestoreChoice ChoiceOf(const CommandLine& line) {
  tool::RestoreChoice choice;
  for (std::size_t i = 1; i < line.operands.size(); ++i) {
    choice.members.push_back(platform::Utf8ToUtf16Lossy(line.operands[i]));
  }
  choice.bWildcards = line.bWildcards;
  for (const std::string& pattern : line.excludes) {
    choice.excludes.push_back(platform::Utf8ToUtf16Lossy(pattern));
  }
  return choice;
}

// A node of the tree's account as an entry, for the selection to judge.
std::optional<EntryRecord> AsEntry(const tool::NodeRecord& record) {
  const auto path = tool::EntryPathOf(record.strPath);
  if (!path) return std::nullopt;
  const std::size_t split = path->find_last_of(u'\\') + 1;
  return EntryRecord{path->substr(split), path->substr(0, split)};
}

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
  tool::CRestoreSelection selection(ChoiceOf(line));
  const auto visit = [&](const EntryRecord& head) {
    if (!selection.IsSelected(head)) return;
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
  if (line.bLong) {
    // Its links and folders as chosen as its files.
    std::erase_if(tree, [&selection](const tool::NodeRecord& record) {
      const bool bFile =
          record.type == tool::NodeType::kFile || record.type == tool::NodeType::kHardLink;
      const auto entry = AsEntry(record);
      return !bFile && (!entry || !selection.IsSelected(*entry));
    });
  }
  // As tar -t: the listing stands, and each member that matched nothing
  // fails it.
  std::string unmatched;
  for (const std::u16string& member : selection.Unmatched()) {
    unmatched += MessageLine(member, "not found in the archive");
  }
  progress.End(unmatched.empty(), unmatched);
  if (line.bLong) listing = LongListing(heads, tree);
  WriteStdout(listing + TotalLine(count, bytes));
  return unmatched.empty() ? kArchiveSound : kArchiveUnreadable;
}

}  // namespace vorpa::cli
