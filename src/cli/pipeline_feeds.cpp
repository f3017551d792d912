/*
 * Passes the pipelines' events on to a CProgressLine. A backup event carries only part of what the
 * line shows, so CBackupFeed keeps the latest counts and name and redraws from them; a restore
 * event brings its own figures, and CRestoreFeed holds only its settings.
 */
#include "cli/pipeline_feeds.h"

#include "cli/backup_messages.h"
#include "cli/console.h"
#include "cli/progress_words.h"
#include "platform/path.h"

namespace vorpa::cli {

void CBackupFeed::Collecting(std::uint64_t files, std::uint64_t bytes) {
  m_line.ShowUncounted(progress_words::Collecting(files, bytes));
}

// Stores the total without drawing. While it is 0, CProgressLine::Show reports 100%.
void CBackupFeed::Planned(std::uint64_t, std::uint64_t bytes) { m_nTotal = bytes; }

void CBackupFeed::Stored(const std::u16string& path, std::uint64_t stored) {
  // Note must come before Show: it clears the bar and marks it as not shown, which lifts the
  // minimum interval, so Show can redraw it at once below the name.
  if (m_bVerbose) m_line.Note(Shown(path) + "\n", WriteStdout);  // as tar -v
  m_strName = path;
  m_nStored = stored;
  Show();
}

void CBackupFeed::Compressed(std::uint64_t consumed, std::uint64_t total) {
  m_nConsumed = consumed;
  m_nTotal = total;
  Show();
}

void CBackupFeed::Show() {
  m_line.Show(progress_words::CompressingFiles(m_nStored), m_nConsumed, m_nTotal,
              progress_words::LastLevelOf(m_strName));
}

void ShowDecompressing(CProgressLine& line, std::uint64_t consumed, std::uint64_t size) {
  // A pipe's size is not known: no share of it can be shown.
  if (size == 0) {
    line.ShowUncounted(progress_words::kDecompressing);
  } else {
    line.Show(progress_words::kDecompressing, consumed, size);
  }
}

void CRestoreFeed::Decompressing(std::uint64_t consumed, std::uint64_t size) {
  ShowDecompressing(m_line, consumed, size);
}

void CRestoreFeed::Checking() { m_line.ShowUncounted(progress_words::kChecking); }

void CRestoreFeed::Placed(const std::u16string& path, tool::EntryFate fate, bool bWritten) {
  using tool::EntryFate;
  // A kWrite entry is named only once written; an entry with another fate is named whatever
  // bWritten says.
  if (!m_bVerbose || (fate == EntryFate::kWrite && !bWritten)) return;
  const char* why = fate == EntryFate::kKeptExisting      ? ": exists; left as it is"
                    : fate == EntryFate::kKeptNewer       ? ": newer than the stored one; left"
                    : fate == EntryFate::kKeptUnknownTime ? ": the stored time is unknown; left"
                    : fate == EntryFate::kKeptImage ? ": an image of the same size is there; left"
                                                    : "";
  // As tar -v names a member: its path inside the archive.
  const std::u16string prefix = platform::WithSeparator(m_strTarget);
  // With the prefix "out/", "out/a/b" is shown as "a/b", while "out2/a" does not match and stays
  // whole.
  const std::u16string member = path.starts_with(prefix) ? path.substr(prefix.size()) : path;
  m_line.Note(Shown(member) + why + "\n", WriteStdout);
}

void CRestoreFeed::Writing(const std::u16string& path, std::uint64_t written, std::uint64_t count,
                           std::uint64_t bytes, std::uint64_t read, std::uint64_t size) {
  // The percentage comes from `read` of `size`; the file counts and `bytes` appear only in the
  // phase text.
  m_line.Show(progress_words::WritingFiles(written, count, bytes), read, size,
              progress_words::LastLevelOf(path));
}

}  // namespace vorpa::cli
