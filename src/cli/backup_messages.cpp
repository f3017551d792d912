/*
 * Turns the outcome of a backup or a restore into the text shown to people. BackupReport and
 * RestoreReport go through the lists in an outcome, append one finished line per item, and add the
 * line for the failure of the whole run, if there is one. The text is built by joining returned
 * strings: nothing is printed and no state is kept here, so the order of the appends is the order
 * people read. An outcome that did not fail gives an empty failure string, which adds nothing to
 * the report.
 */
#include "cli/backup_messages.h"

#include "cli/entry_text.h"
#include "cli/outcome_words.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"

namespace vorpa::cli {
namespace {

// Only exactly 1 takes the singular: 1 gives "1 sub-folder", 3 gives "3 sub-folders". Zero would
// take the plural, but the callers test for it first.
std::string Count(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The separator goes in before an item, and only when the list already holds one, so whichever
// counts are zero there is no stray comma: "2 symbolic links", then "2 symbolic links, 1 empty
// folder".
void Append(std::string& list, const std::string& item) {
  if (!list.empty()) list += ", ";
  list += item;
}

}  // namespace

std::string LeftOutText(const LeftOutFile& file) {
  std::string reason;
  // There is no default case: a reason without a case of its own would leave the text empty, and
  // the line would name the path without saying why.
  switch (file.reason) {
    case LeftOutReason::kUnrepresentableName:
      reason = "name not representable in a package (not UTF-8, or holding a backslash)";
      break;
    case LeftOutReason::kDanglingLink: reason = "dangling symbolic link"; break;
    case LeftOutReason::kTooLarge:
      reason = "larger than 2 GiB, which the package format cannot hold";
      break;
    case LeftOutReason::kNotReadable:
      // The system's error number is used for this reason alone; the other reasons have fixed
      // words.
      reason = "cannot be read: " + platform::SystemErrorText(file.nOsError);
      break;
    case LeftOutReason::kVanished: reason = "vanished before it could be read"; break;
    case LeftOutReason::kReplaced:
      reason = "replaced by something that is no regular file while the folder was walked";
      break;
    case LeftOutReason::kFolderNotReadable:
      reason = "folder cannot be read; nothing below it is stored";
      break;
  }
  return MessageLine(file.strPath, reason);
}

std::string ChangedText(const ChangedFile& file) {
  std::string reason;
  switch (file.change) {
    case ChangedFile::Change::kNotOpened:
      reason = "could not be opened any more: " + platform::SystemErrorText(file.nOsError);
      break;
    case ChangedFile::Change::kReplaced:
      reason = "replaced by another file or a link after the folder was walked";
      break;
    case ChangedFile::Change::kChanged: reason = "changed as we read it"; break;
  }
  // The ending is added once for every kind of change, so each reason above has to read well in
  // front of "; left out".
  return MessageLine(file.strPath, reason + "; left out");
}

std::string PassedOverSummary(const PassedOverCounts& counts, const std::u16string& folder,
                              bool bTreeKept) {
  // What the options excluded gets a line for each option; what the format cannot hold is gathered
  // into one list and told in a single line at the end.
  std::string summary;
  if (counts.nFoldersNotEntered > 0) {
    summary += MessageLine(folder, Count(counts.nFoldersNotEntered, "sub-folder", "sub-folders") +
                                       " left out, as --no-recursion asks");
  }
  if (counts.nOtherFileSystems > 0) {
    summary += MessageLine(folder, Count(counts.nOtherFileSystems, "folder", "folders") +
                                       " on another file system not entered, as "
                                       "--one-file-system asks");
  }
  std::string list;
  // Links and empty folders are losses only when no account of the tree is kept. Loops and special
  // files are listed either way: with 2 links, 1 pipe and bTreeKept set, the list is just "1 pipe,
  // socket or device".
  if (counts.nLinks > 0 && !bTreeKept) {
    Append(list, Count(counts.nLinks, "symbolic link", "symbolic links"));
  }
  if (counts.nFolderLoops > 0) {
    Append(list, Count(counts.nFolderLoops, "link to a folder that holds it",
                       "links to folders that hold them"));
  }
  if (counts.nSpecialFiles > 0) {
    Append(list,
           Count(counts.nSpecialFiles, "pipe, socket or device", "pipes, sockets or devices"));
  }
  if (counts.nEmptyFolders > 0 && !bTreeKept) {
    Append(list, Count(counts.nEmptyFolders, "empty folder", "empty folders"));
  }
  // With nothing in the list the last line would name no item, so it is dropped. The remark on
  // modes and owners hangs on that line too, and so does not appear by itself.
  if (list.empty()) return summary;
  // Where the archive keeps an account of the tree, links, folders and
  // modes are in it.
  return summary +
         MessageLine(folder, "not stored, as the package format cannot hold them: " + list +
                                 (bTreeKept ? "" : " (nor file modes and owners)"));
}

}  // namespace vorpa::cli

namespace vorpa::cli {
namespace {

using tool::BackupStatus;
using tool::RestoreStatus;

std::string Line(const std::u16string& path, const std::string& text) {
  return MessageLine(path, text);
}

// Gives one line for the failure of the whole backup, or an empty string when there is none. The
// line names the folder when the walk failed and the archive in the other cases.
std::string BackupFailure(const tool::BackupOutcome& outcome, const std::u16string& folder,
                          const std::u16string& archive) {
  const std::string reason = ReasonText(outcome.reason);
  switch (outcome.status) {
    case BackupStatus::kNotWalked: return Line(folder, "the folder cannot be walked");
    case BackupStatus::kArchiveNotCreated:
    case BackupStatus::kArchiveNotWritten:
      // Both archive statuses can stem from a name already in use. That is tested before the
      // general wording, so that people read about -f instead of the system's error text.
      if (tool::IsNameTaken(outcome.reason)) {
        return Line(archive, "exists; not replaced (-f to replace it)");
      }
      return Line(archive, std::string(outcome.status == BackupStatus::kArchiveNotCreated
                                           ? "cannot be created: "
                                           : "cannot be written: ") +
                               reason);
    case BackupStatus::kCompressionFailed: return Line(archive, "compressing failed: " + reason);
    case BackupStatus::kChangedTwice:
      return Line(archive,
                  "not written: files changed while they were read, again once the backup ran "
                  "without them");
    // Neither of these is a failure, so they leave the switch and give the empty string below.
    case BackupStatus::kWritten:
    case BackupStatus::kPlanned: break;
  }
  return {};
}

// Gives the line for one entry that was not restored as stored. The causes that come from a system
// call add the system's words for nOsError; the others are decided without one and have fixed
// text.
std::string EntryFailureText(const tool::EntryFailure& failure) {
  using Cause = tool::EntryFailure::Cause;
  switch (failure.cause) {
    case Cause::kOutside: return Line(failure.strPath, "leads outside the folder; not written");
    case Cause::kNameTooLong: return Line(failure.strPath, "file name too long; not written");
    case Cause::kNotCreated:
      return Line(failure.strPath,
                  "cannot be created: " + platform::SystemErrorText(failure.nOsError));
    case Cause::kNotWritten:
      return Line(failure.strPath,
                  "cannot be written: " + platform::SystemErrorText(failure.nOsError));
    case Cause::kNotInArchive: return Line(failure.strPath, "not found in the archive");
    case Cause::kSameFile:
      return Line(failure.strPath,
                  "an earlier entry's path differs only in case, which names the same file "
                  "here; not written");
    case Cause::kNodeNotMade:
      return Line(failure.strPath, "its link, folder, owner, mode or times cannot be given: " +
                                       platform::SystemErrorText(failure.nOsError));
  }
  return {};
}

// Gives the line for the failure of the whole restore, empty for kRestored. The path at its head
// is the place the trouble concerns: the archive, the target folder or the folder for temporary
// files.
std::string RestoreFailure(const tool::RestoreOutcome& outcome, const std::u16string& archive,
                           const std::u16string& target) {
  const std::u16string temporary = platform::GetTempFolder();
  switch (outcome.status) {
    case RestoreStatus::kArchiveNotOpened:
      return Line(archive, "cannot be opened: " + ReasonText(outcome.reason));
    case RestoreStatus::kNoTemporaryFile:
      return Line(temporary, "no private temporary file can be made there");
    case RestoreStatus::kNotDecompressed:
      // This case is worded from outcome.detail; the other cases that give a cause take it from
      // outcome.reason.
      return Line(archive, DecompressionFailureText(outcome.detail));
    case RestoreStatus::kTemporaryNotWritten:
      return Line(archive, "reading failed: " + ReasonText(outcome.reason));
    case RestoreStatus::kDecompressionFailed:
      // Running out of memory says nothing about the archive's data, so it is told without the
      // words "decompressing failed".
      if (outcome.reason.kind == tool::Reason::Kind::kOutOfMemory) {
        return Line(archive, "out of memory");
      }
      return Line(archive, "decompressing failed: " + ReasonText(outcome.reason));
    case RestoreStatus::kNoPackage:
      return Line(archive,
                  "no valid package (damaged, truncated, or of another version); nothing restored");
    case RestoreStatus::kNotFlushed:
      return Line(target, "the restored files could not be flushed to disk");
    case RestoreStatus::kNotStaged:
      return Line(target, "nothing restored; the folder is as it was");
    case RestoreStatus::kSupplementDamaged:
      return Line(archive,
                  "the account of links, folders and modes after the package is damaged; "
                  "nothing restored");
    case RestoreStatus::kRestored: break;
  }
  return {};
}

}  // namespace

// The kind decides which field is read: nOsError for kSystem, strEngine for kEngine, and neither
// for kOutOfMemory. The engine's words are passed on unchanged.
std::string ReasonText(const tool::Reason& reason) {
  switch (reason.kind) {
    case tool::Reason::Kind::kSystem: return platform::SystemErrorText(reason.nOsError);
    case tool::Reason::Kind::kOutOfMemory: return "out of memory";
    case tool::Reason::Kind::kEngine: return reason.strEngine;
  }
  return {};
}

std::string BackupReport(const tool::BackupOutcome& outcome, const std::u16string& folder,
                         const std::u16string& archive) {
  std::string report;
  // These are files met in the folder that are the archive itself; each gets its own line ahead of
  // what else was left out.
  for (const std::u16string& path : outcome.archivesMet) {
    report += Line(path, "file is the archive; not stored");
  }
  for (const LeftOutFile& file : outcome.leftOut) report += LeftOutText(file);
  report += PassedOverSummary(outcome.passedOver, folder, outcome.bTreeKept);
  // The archive is created before the walk: when it cannot be, no plan.
  const bool bPlanMade = outcome.status != BackupStatus::kNotWalked &&
                         outcome.status != BackupStatus::kArchiveNotCreated;
  // This is a warning beside the other lines and not a failure: a backup that ends as kWritten or
  // kPlanned with nFiles at 0 gets it too.
  if (bPlanMade && outcome.nFiles == 0) {
    report += Line(folder, "warning: no file to store");
  }
  // Empty for a backup that was written or only planned, so the lines about changed files then
  // follow directly.
  report += BackupFailure(outcome, folder, archive);
  for (const ChangedFile& file : outcome.changed) report += ChangedText(file);
  return report;
}

// Single entries come first and the failure of the whole run last. A restore that ends as
// kRestored may still have failed entries, and then the report holds their lines alone; it is
// empty when there are none.
std::string RestoreReport(const tool::RestoreOutcome& outcome, const std::u16string& archive,
                          const std::u16string& target) {
  std::string report;
  for (const tool::EntryFailure& failure : outcome.failed) report += EntryFailureText(failure);
  return report + RestoreFailure(outcome, archive, target);
}

}  // namespace vorpa::cli
