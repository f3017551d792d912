// verify: the archive reads whole (stream and package); with a folder every
// entry also agrees with the file there. Each difference is named on its
// own line of standard output.
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/entry_text.h"
#include "cli/outcome_words.h"
#include "platform/path.h"
#include "platform/text.h"
#include "tool/archive_check.h"
#include "tool/engine_file.h"

namespace vorpa::cli {
namespace {

std::string Summary(int count, int differing, std::int64_t bytes, const std::string* folder) {
  if (differing > 0) {
    return std::to_string(differing) + " of " + std::to_string(count) +
           (count == 1 ? " file differs" : " files differ") + "\n";
  }
  std::string text = "ok: " + TotalLine(count, bytes);
  if (folder) text.insert(text.size() - 1, ", as in " + Visible(*folder));
  return text;
}

}  // namespace

int RunVerify(const CommandLine& line) {
  const std::string& name = line.operands[0];
  const std::string* folderText = line.operands.size() > 1 ? &line.operands[1] : nullptr;
  const auto path = platform::Utf8ToUtf16(name);
  const auto folder = folderText ? platform::Utf8ToUtf16(*folderText) : std::nullopt;
  CProgressLine progress(ProgressOptions(line.bQuiet, line.bNoProgress));
  progress.Attach();
  progress.Begin("verify", name);
  if (!path || (folderText && !folder)) {
    progress.End(false, MessageLine(path ? *folderText : name,
                                    "cannot be opened: the name is not valid UTF-8"));
    return kArchiveUnreadable;
  }
  CTarArchive archive;
  const tool::ArchiveCheck check =
      tool::CheckArchive(*path, folder, tool::ThreadsToUse(line.nThreads), archive);
  if (check.read != tool::ArchiveRead::kRead) {
    progress.End(false, MessageLine(name, ArchiveReadText(check.read, *path)));
    return kArchiveUnreadable;
  }
  progress.End(true);

  // Each difference on its line; with -v each entry that agrees by its name.
  std::vector<std::string> lines(static_cast<std::size_t>(archive.GetCount()));
  if (line.bVerbose) {
    for (int i = 0; i < archive.GetCount(); ++i) {
      lines[static_cast<std::size_t>(i)] = DisplayPath(archive.GetAt(i)) + "\n";
    }
  }
  for (const tool::EntryDifference& difference : check.differences) {
    lines[static_cast<std::size_t>(difference.nEntry)] =
        AgreementText(difference.agreement) + ": " + DisplayPath(archive.GetAt(difference.nEntry)) +
        "\n";
  }
  std::string report;
  for (const std::string& text : lines) report += text;
  const int differing = static_cast<int>(check.differences.size());
  WriteStdout(report + Summary(archive.GetCount(), differing, check.nBytes, folderText));
  return differing > 0 ? kDifferencesFound : kArchiveSound;
}

}  // namespace vorpa::cli
