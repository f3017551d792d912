// verify: the archive reads whole (stream and package, "-" standard input);
// with a folder every entry also agrees with the file there. Each difference
// is named on its own line of standard output.
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/entry_text.h"
#include "cli/outcome_words.h"
#include "cli/pipeline_feeds.h"
#include "cli/shown_text.h"
#include "platform/path.h"
#include "platform/text.h"
#include "tool/archive_check.h"
#include "tool/engine_file.h"

namespace vorpa::cli {
namespace {

// `folder` is null when the archive was checked on its own. The insertions at size() - 1 go in
// front of the line break that ends the total line, so each further remark lands after the one
// before it.
std::string Summary(const tool::ArchiveCheck& check, const std::string* folder) {
  const auto count = check.nCount;
  const auto files = check.nDifferingFiles;
  const auto nodes = check.nDifferingNodes;
  if (files == 0 && nodes == 0) {
    std::string text = "ok: " + TotalLine(static_cast<int>(count), check.nBytes);
    if (folder) text.insert(text.size() - 1, ", as in " + Visible(*folder));
    if (const auto images = check.imagesLeft.size(); images > 0) {
      text.insert(text.size() - 1, ", " + std::to_string(images) +
                                       (images == 1 ? " image" : " images") +
                                       " of the same size left");
    }
    return text;
  }
  std::string text;
  // The noun and verb follow the total, not the number that differ: "1 of 1 file differs", but "1
  // of 5 files differ".
  if (files > 0) {
    text = std::to_string(files) + " of " + std::to_string(count) +
           (count == 1 ? " file differs" : " files differ");
  }
  // With 2 of 5 files and 1 node the text is "2 of 5 files differ, and 1 link or folder", sharing
  // the first verb. With nodes alone it needs its own: "1 link or folder differs".
  if (nodes > 0) {
    text += text.empty() ? "" : ", and ";
    text += std::to_string(nodes) + (nodes == 1 ? " link or folder" : " links or folders");
    if (files == 0) text += nodes == 1 ? " differs" : " differ";
  }
  return text + "\n";
}

}  // namespace

int RunVerify(const CommandLine& line) {
  const std::string& name = line.operands[0];
  const std::string* folderText = line.operands.size() > 1 ? &line.operands[1] : nullptr;
  const auto path = platform::Utf8ToUtf16(name);
  // Empty both when no folder was given and when its name is not valid UTF-8; the check below
  // tells the two apart by `folderText`.
  const auto folder = folderText ? platform::Utf8ToUtf16(*folderText) : std::nullopt;
  CProgressLine progress(ProgressOptions(line.bQuiet, line.bNoProgress));
  progress.Attach();
  progress.Begin("verify", name);
  if (!path || (folderText && !folder)) {
    // A valid `path` means that the folder's name was the bad one, so that is the one named.
    progress.End(false, MessageLine(path ? *folderText : name,
                                    "cannot be opened: the name is not valid UTF-8"));
    return kArchiveUnreadable;
  }
  const auto reading = [&progress](std::uint64_t consumed, std::uint64_t size) {
    ShowDecompressing(progress, consumed, size);
  };
  // With -v each entry that agrees is named; a difference names its own.
  std::string report;
  // Only collects text: the names are printed after the progress line has ended, and not at all if
  // the archive turns out unreadable.
  const auto compared = [&](const EntryRecord& head, tool::Agreement agreement) {
    if (line.bVerbose && agreement == tool::Agreement::kSame) {
      report += DisplayPath(head.strFolder, head.strName) + "\n";
    }
  };
  tool::CheckChoice choice;
  for (const std::string& pattern : line.excludes) {
    // Unlike the two operands, a pattern with invalid bytes is not refused; the bytes are
    // replaced.
    choice.excludes.push_back(platform::Utf8ToUtf16Lossy(pattern));
  }
  choice.nStripLevels = line.nStripLevels;
  choice.bLeaveImages = !line.bOverwriteImages;
  const tool::ArchiveCheck check = tool::CheckArchive(
      *path, folder, tool::ThreadsToUse(line.nThreads), reading, compared, choice);
  // Looked at before any difference, since comparisons from an archive that did not read whole say
  // nothing reliable about the folder.
  const tool::ArchiveRead read = check.walk.read;
  if (read != tool::ArchiveRead::kRead) {
    progress.End(false, MessageLine(name, ArchiveReadText(read, *path)));
    return kArchiveUnreadable;
  }
  progress.End(true);

  // Named always: the file there is not the stored one, though no
  // difference, as the restore left it.
  for (const tool::EntryDifference& image : check.imagesLeft) {
    report +=
        AgreementText(image.agreement) + ": " + DisplayPath(image.strFolder, image.strName) + "\n";
  }
  for (const tool::EntryDifference& difference : check.differences) {
    report += AgreementText(difference.agreement) + ": " +
              DisplayPath(difference.strFolder, difference.strName) + "\n";
  }
  WriteStdout(report + Summary(check, folderText));
  // Images left in place were named in the report but do not count as differences, so they alone
  // still give kArchiveSound.
  return check.differences.empty() ? kArchiveSound : kDifferencesFound;
}

}  // namespace vorpa::cli
