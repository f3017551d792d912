/*
 * Turns the outcome codes of archive reads, decompressions, engine file jobs and comparisons into
 * short phrases. Each function returns a bare phrase without a newline, so the caller builds the
 * message line around it. Two do more than look up fixed words: the ArchiveReadText that takes a
 * path opens the file again to learn the system's reason, and EngineFailureText puts the failed
 * step in front of what ReasonText gives. No state is kept between calls.
 */
#include "cli/outcome_words.h"

#include "cli/backup_messages.h"
#include "cli/entry_text.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"

namespace vorpa::cli {

using tool::Agreement;
using tool::ArchiveRead;

std::string ArchiveReadText(tool::ArchiveRead outcome) {
  switch (outcome) {
    case tool::ArchiveRead::kRead: return "read";
    case tool::ArchiveRead::kNotOpened: return "cannot be opened";
    case tool::ArchiveRead::kStreamDamaged: return "the bzip2 stream is damaged or truncated";
    case tool::ArchiveRead::kNoPackage:
      return "no valid package (damaged, truncated, or of another version)";
    case tool::ArchiveRead::kReadFailed: return "reading it failed part way";
    case tool::ArchiveRead::kStopped: return "not read to its end";
  }
  // Reached only by a value that no case above names. As the switch has no default label, a
  // compiler can warn when a new enumerator is left without words.
  return "unreadable";
}

std::string ArchiveReadText(tool::ArchiveRead outcome, const std::u16string& path) {
  if (outcome != tool::ArchiveRead::kNotOpened) return ArchiveReadText(outcome);
  // The reader says only that it did not open; the system says why.
  platform::CFile file;
  // This second attempt is made only for its error. If the file opens now, there is no error to
  // quote and the plain words stand alone.
  if (file.OpenForReading(path, platform::ShareMode::kRead)) return ArchiveReadText(outcome);
  return ArchiveReadText(outcome) + ": " + platform::SystemErrorText(file.LastOpenError());
}

std::string DecompressionFailureText(engine::CParallelDecompressor::Result detail) {
  switch (detail) {
    case engine::CParallelDecompressor::Result::kDataError:
      return "the bzip2 data is damaged or ends early";
    case engine::CParallelDecompressor::Result::kMagicError:
      return "not bzip2 data, or bytes after the last stream";
    case engine::CParallelDecompressor::Result::kTruncated: return "the bzip2 stream ends early";
    // Takes in each result not named above, so an added one gets these general words without a
    // compiler warning.
    default: return "cannot be decompressed";
  }
}

std::string EngineFailureText(const tool::EngineFailure& failure) {
  using Step = tool::EngineFailure::Step;
  const std::string reason = ReasonText(failure.reason);
  switch (failure.step) {
    case Step::kOpening: return "cannot be opened: " + reason;
    case Step::kCreating: return "cannot be created: " + reason;
    case Step::kWriting: return "cannot be written: " + reason;
    case Step::kCompressing: return "compressing failed: " + reason;
    case Step::kDecompressing: return "decompressing failed: " + reason;
    // With no step to name, the reason is returned without a lead-in.
    case Step::kNone: break;
  }
  return reason;
}

// kMissing and kNodeMissing share one word, so the text does not tell which of the two it was.
std::string AgreementText(tool::Agreement agreement) {
  switch (agreement) {
    case tool::Agreement::kSame: return "same";
    case tool::Agreement::kMissing: return "missing";
    case tool::Agreement::kNotReadable: return "cannot be read";
    case tool::Agreement::kSizeDiffers: return "size differs";
    case tool::Agreement::kContentsDiffer: return "contents differ";
    case tool::Agreement::kOutsideFolder: return "unsafe path";
    case tool::Agreement::kNameTooLong: return "file name too long";
    case tool::Agreement::kNodeMissing: return "missing";
    case tool::Agreement::kTypeDiffers: return "file type differs";
    case tool::Agreement::kLinkDiffers: return "symbolic link differs";
    case tool::Agreement::kModeDiffers: return "mode differs";
    case tool::Agreement::kOwnerDiffers: return "owner differs";
    case tool::Agreement::kTimeDiffers: return "modification time differs";
    case tool::Agreement::kNotLinked: return "not linked";
    case tool::Agreement::kImageLeft: return "image of the same size left";
  }
  return "differs";
}

}  // namespace vorpa::cli
