// The tool's backup and restore as functions: what their outcomes say of
// real folders and hostile archives, the order of their events, and a walk
// over every write, flush, close and rename that can fail, with nothing
// lost and every handle closed.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "package/package_bytes.h"
#include "platform/file_faults.h"
#include "platform/path.h"
#include "support/os_helpers.h"
#include "support/scratch_folder.h"
#include "tool/streaming_backup.h"
#include "tool/streaming_restore.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;
using platform::FileOperation;
using tool::BackupStatus;
using tool::EntryFailure;
using tool::RestoreStatus;

// What the backup told, in order, as one letter an event.
class CBackupRecorder final : public tool::IBackupEvents {
 public:
  // The walk's counts are dropped, so a test can check only that this phase took place and where
  // it stands in the order.
  void Collecting(std::uint64_t, std::uint64_t) override { Note('c'); }
  // The totals are kept as the yardstick for the later events: Compressed compares its own total
  // with the planned bytes, so a plan told after the first compression would fail there, the bytes
  // still being 0.
  void Planned(std::uint64_t files, std::uint64_t bytes) override {
    Note('p');
    nPlannedFiles = files;
    nPlannedBytes = bytes;
  }
  // The path is added before the comparison, so the count told must include the file just stored:
  // the first call tells 1, the second 2. A skipped or repeated event breaks the match.
  void Stored(const std::u16string& path, std::uint64_t stored) override {
    Note('s');
    stored_.push_back(path);
    EXPECT_EQ(stored, stored_.size());
  }
  // Only the last consumed value survives. It may pass the total, because the records' heads are
  // consumed too while the total counts contents alone.
  void Compressed(std::uint64_t consumed, std::uint64_t total) override {
    Note('z');
    nConsumed = consumed;
    EXPECT_EQ(total, nPlannedBytes);
  }

  // Calls c, c, p, s, s, z, s give "cpszs": the changes between phases show, the number of calls
  // does not.
  std::string strOrder;
  std::vector<std::u16string> stored_;
  std::uint64_t nPlannedFiles = 0, nPlannedBytes = 0, nConsumed = 0;

 private:
  // A run of one event is one letter.
  void Note(char event) {
    // The empty check comes first because back() on an empty string is undefined.
    if (strOrder.empty() || strOrder.back() != event) strOrder += event;
  }
};

class CRestoreRecorder final : public tool::IRestoreEvents {
 public:
  void Decompressing(std::uint64_t, std::uint64_t) override { bDecompressed = true; }
  void Checking() override { bChecked = true; }
  // Told also for entries that were not written; those are dropped here, so the list holds just
  // the paths that reached the disk.
  void Placed(const std::u16string& path, tool::EntryFate, bool bWritten) override {
    if (bWritten) written.push_back(path);
  }
  void Writing(const std::u16string&, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
               std::uint64_t) override {}

  bool bDecompressed = false, bChecked = false;
  std::vector<std::u16string> written;
};

class PipelineOutcomeTest : public ScratchTest {
 protected:
  // The base goes first, since Native needs the scratch folder, and "tmp" has to exist before it
  // is handed over. With the temporary folder inside the scratch folder, a test can list it to
  // look for leftovers.
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(Native("tmp"));
    m_temporary.emplace(Native("tmp"));
  }
  void TearDown() override {
    // Released while "tmp" still exists; the base's TearDown comes after it, in the reverse order
    // of SetUp.
    m_temporary.reset();
    ScratchTest::TearDown();
  }

  // Two files, one at the top and one a level down, of 300'000 + 1 bytes. The tests' expected
  // counts (2 files, 300'001 bytes) rest on these sizes.
  void MakeTree() {
    fs::create_directories(Native("tree/sub"));
    WriteBytes(Native("tree/a.txt"), SampleText(300'000));
    WriteBytes(Native("tree/sub/b.txt"), "b");
  }

  // The archive goes beside "tree", not into it, so repeated backups do not meet their own archive
  // and the counts stay the same from round to round.
  tool::BackupOutcome BackUp(unsigned threads, tool::IBackupEvents& events) {
    tool::StreamingBackupOptions options;
    options.nThreads = threads;
    return tool::BackUpStreaming(Path("tree"), Path("day.pak.bz2"), options, events);
  }

  // The target folder is created when missing but not emptied, so what an earlier restore wrote is
  // still there. Callers that check for absent files remove "out" first.
  tool::RestoreOutcome Restore(const std::string& archive, unsigned threads,
                               tool::RestoreChoice choice = {}, unsigned stripLevels = 0) {
    tool::StreamingRestoreOptions options;
    options.nThreads = threads;
    options.choice = std::move(choice);
    options.nStripLevels = stripLevels;
    fs::create_directories(Native("out"));
    CRestoreRecorder events;
    return tool::RestoreStreaming(Path(archive), Path("out"), options, events);
  }

  // Packs through the bzip2 program, so the input does not depend on the code under test. The
  // uncompressed bytes stay behind as "plain" in the scratch folder, and the next call overwrites
  // them. A failed ASSERT leaves just this helper, not the calling test.
  void WriteCompressed(const std::string& name, const std::string& bytes) {
    WriteBytes(Native("plain"), bytes);
    ASSERT_EQ(
        Shell("bzip2 -c '" + Native("plain").string() + "' > '" + Native(name).string() + "'"), 0);
  }

  // The names in a folder (none when it is missing).
  std::vector<std::string> Listing(const std::string& folder) {
    // Direct children only, folders included, in whatever order the system gives them; a caller
    // that compares several names sorts them first.
    std::vector<std::string> names;
    if (!fs::exists(Native(folder))) return names;
    for (const auto& item : fs::directory_iterator(Native(folder))) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }

 private:
  // Optional, so that it can begin after "tmp" is made and end before the base's TearDown, which a
  // plain member could not do.
  std::optional<test::CScopedTempFolder> m_temporary;
};

TEST_F(PipelineOutcomeTest, ABackupTellsItsPhasesInOrderAndNamesWhatItLeftOut) {
  MakeTree();
  fs::create_symlink(Native("nowhere"), Native("tree/dangling"));
  // A pipe with no writer would block a plain open for reading, so a backup that tried to store it
  // would hang here instead of counting it.
  ASSERT_EQ(::mkfifo(Native("tree/pipe").c_str(), 0600), 0);
  // The byte E9 opens a three-byte UTF-8 sequence, and the dot after it cannot continue one, so
  // the name has no UTF-16 form to store.
  WriteBytes(Native("tree/latin1-\xE9.txt"), "x");  // not UTF-8
  for (const unsigned threads : {1U, 3U}) {
    SCOPED_TRACE(threads);
    CBackupRecorder events;
    const tool::BackupOutcome outcome = BackUp(threads, events);
    EXPECT_EQ(outcome.status, BackupStatus::kWritten);
    ASSERT_EQ(outcome.leftOut.size(), 1U);
    EXPECT_EQ(outcome.leftOut[0].reason, LeftOutReason::kUnrepresentableName);
    EXPECT_EQ(outcome.passedOver.nLinks, 1U) << "a dangling link is a link like any other";
    EXPECT_EQ(outcome.passedOver.nSpecialFiles, 1U);
    EXPECT_FALSE(outcome.IsWhole());
    EXPECT_EQ(outcome.nFiles, 2U);
    EXPECT_EQ(outcome.nBytes, 300'001U);
    // The walk, the plan, then records and compression interleaved.
    EXPECT_EQ(events.strOrder.substr(0, 2), "cp");
    // Just the two regular files with usable names are stored; the link, the pipe and the
    // unreadable name raise no event.
    EXPECT_EQ(events.stored_.size(), 2U);
    EXPECT_GE(events.nConsumed, outcome.nBytes);  // the records' heads besides the contents
    EXPECT_TRUE(fs::exists(Native("day.pak.bz2")));
  }
}

TEST_F(PipelineOutcomeTest, ABackupThatCannotBeginSaysWhyAndWritesNothing) {
  MakeTree();
  CBackupRecorder events;
  tool::StreamingBackupOptions options;
  const tool::BackupOutcome noFolder =
      tool::BackUpStreaming(Path("tree"), Path("missing/day.pak.bz2"), options, events);
  EXPECT_EQ(noFolder.status, BackupStatus::kArchiveNotCreated);
  EXPECT_EQ(noFolder.reason.kind, tool::Reason::Kind::kSystem);
  EXPECT_EQ(noFolder.reason.nOsError, ENOENT);
  EXPECT_EQ(events.strOrder, "") << "the archive is created before the folder is walked";
  // The recorder is the one from the failed run above, so its order staying empty covers both
  // attempts.
  options.bDryRun = true;
  EXPECT_EQ(
      tool::BackUpStreaming(Path("tree"), Path("missing/day.pak.bz2"), options, events).status,
      BackupStatus::kArchiveNotCreated)
      << "a dry run tries the name all the same";
  EXPECT_EQ(events.strOrder, "");

  // Still a dry run, now with a target that can be created: the plan is returned and no archive
  // remains afterwards.
  const tool::BackupOutcome dry =
      tool::BackUpStreaming(Path("tree"), Path("day.pak.bz2"), options, events);
  EXPECT_EQ(dry.status, BackupStatus::kPlanned);
  std::vector<std::u16string> planned = dry.planned;  // in the walk's order
  std::sort(planned.begin(), planned.end());
  // Paths are relative to the backed-up folder and use the backslash as separator, whatever the
  // platform's own is.
  EXPECT_EQ(planned, (std::vector<std::u16string>{u"a.txt", u"sub\\b.txt"}));
  EXPECT_FALSE(fs::exists(Native("day.pak.bz2")));
}

// The archive being written inside the folder, and the one it replaces
// (also under a second name), are never stored; each met is told once,
// and the rest is stored as usual.
TEST_F(PipelineOutcomeTest, TheArchiveIsNeverStoredInItself) {
  MakeTree();
  // The second round depends on the first: it finds the archive written there and the hard link
  // made at its end, so one file is met under two names.
  for (const bool bPrevious : {false, true}) {
    SCOPED_TRACE(bPrevious ? "replacing" : "new");
    CBackupRecorder events;
    const tool::BackupOutcome outcome = tool::BackUpStreaming(
        Path("tree"), Path("tree/sub/day.pak.bz2"), tool::StreamingBackupOptions{}, events);
    ASSERT_EQ(outcome.status, BackupStatus::kWritten);
    std::vector<std::u16string> met;
    // Both sides are brought to full paths, so the comparison does not depend on how the outcome
    // spells them.
    for (const auto& path : outcome.archivesMet) met.push_back(platform::FullPathOf(path));
    std::sort(met.begin(), met.end());
    std::vector<std::u16string> expected = {platform::FullPathOf(Path("tree/sub/day.pak.bz2"))};
    // Inserted at the front to keep the expected list sorted: "second-name" comes before "sub", as
    // 'e' is less than 'u'.
    if (bPrevious)
      expected.insert(expected.begin(), platform::FullPathOf(Path("tree/second-name")));
    EXPECT_EQ(met, expected);
    EXPECT_TRUE(outcome.IsWhole());
    EXPECT_EQ(outcome.nFiles, 2u);
    EXPECT_EQ(events.stored_.size(), 2u);
    if (!bPrevious)
      fs::create_hard_link(Native("tree/sub/day.pak.bz2"), Native("tree/second-name"));
  }
  std::vector<std::string> names = Listing("tree/sub");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "day.pak.bz2"})) << "no temporary file left";
}

// Every write, flush, close and rename of a backup in turn fails: the
// previous archive stays as it was, no temporary file is left beside it,
// and every file is closed. The walk ends when the fault no longer fires.
TEST_F(PipelineOutcomeTest, EveryFailingFileStepOfABackupKeepsThePreviousArchive) {
  MakeTree();
  WriteBytes(Native("day.pak.bz2"), "the previous archive");
  for (const FileOperation kind : {FileOperation::kWrite, FileOperation::kFlush,
                                   FileOperation::kClose, FileOperation::kRename}) {
    // No bound in the loop itself: if a backup made three flushes, rounds 1 to 3 would fail one
    // each and round 4 would run through and break out.
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " #" << nth);
      CBackupRecorder events;
      // Filled inside the fault's scope and read after it, hence the optional.
      std::optional<tool::BackupOutcome> outcome;
      bool bFired = false;
      {
        // The inner block ends the fault before the checks and before the old archive is put back;
        // whether it fired has to be asked while it is still alive.
        platform::CScopedFileFault fault(kind, nth);
        outcome = BackUp(2, events);
        bFired = fault.HasFired();
      }
      // Holds for the failed rounds and for the one that succeeds.
      EXPECT_EQ(platform::OpenFileCount(), 0);
      EXPECT_EQ(Listing("").size(), 3U);  // tree, tmp and the archive: no temporary file
      if (!bFired) {
        EXPECT_EQ(outcome->status, BackupStatus::kWritten);
        EXPECT_NE(ReadBytes(Native("day.pak.bz2")), "the previous archive");
        // The successful round replaced the archive, so the known text is restored for the next
        // kind of operation.
        WriteBytes(Native("day.pak.bz2"), "the previous archive");
        break;
      }
      EXPECT_EQ(outcome->status, BackupStatus::kArchiveNotWritten);
      EXPECT_EQ(outcome->reason.kind, tool::Reason::Kind::kSystem);
      EXPECT_EQ(ReadBytes(Native("day.pak.bz2")), "the previous archive");
      // Stops the walk if the fault would fire in every round, which would otherwise never end.
      ASSERT_LT(nth, 200);
    }
  }
}

TEST_F(PipelineOutcomeTest, ARestoreNamesEachEntryItCouldNotWriteAndEachMissingMember) {
  // The second record's folder is "..\", so from "out" it would land in the scratch folder itself,
  // as "x.txt".
  const std::string package =
      Package({FileRecord(u"in.txt", "inside"), FileRecord(u"x.txt", "out", u"..\\")});
  WriteCompressed("hostile.pak.bz2", package);
  for (const unsigned threads : {1U, 2U}) {
    SCOPED_TRACE(threads);
    fs::remove_all(Native("out"));
    const tool::RestoreOutcome all = Restore("hostile.pak.bz2", threads);
    // The status says that the restore ran to its end; a single refused entry shows in IsWhole and
    // in the failed list instead.
    EXPECT_EQ(all.status, RestoreStatus::kRestored);
    EXPECT_FALSE(all.IsWhole());
    EXPECT_EQ(all.nWritten, 1U);
    ASSERT_EQ(all.failed.size(), 1U);
    EXPECT_EQ(all.failed[0].cause, EntryFailure::Cause::kOutside);
    EXPECT_EQ(ReadBytes(Native("out/in.txt")), "inside");

    tool::RestoreChoice choice;
    // One name is in the archive and one is not. The outside entry is not chosen, so it adds no
    // failure this time and the list holds "never.txt" alone.
    choice.members = {u"in.txt", u"never.txt"};
    const tool::RestoreOutcome chosen = Restore("hostile.pak.bz2", threads, choice);
    ASSERT_EQ(chosen.failed.size(), 1U);
    EXPECT_EQ(chosen.failed[0].cause, EntryFailure::Cause::kNotInArchive);
    EXPECT_EQ(chosen.failed[0].strPath, u"never.txt");
    EXPECT_FALSE(fs::exists(Native("x.txt")));
  }
}

TEST_F(PipelineOutcomeTest, ARestoreOfWhatIsNoArchiveSaysWhatItIsAndWritesNothing) {
  // Neither bzip2 data nor a package: read as a package, as list reads it.
  WriteBytes(Native("plain.pak.bz2"), "plain text, not bzip2");
  WriteBytes(Native("damaged.pak.bz2"), "BZh91AY&SY plain text after a bzip2 header");
  // Decompresses without error, so the refusal comes from the content and not from bzip2.
  WriteCompressed("foreign.pak.bz2", "FOREIGNTAR 9" + Le32(0));
  struct Case {
    const char* archive;
    RestoreStatus status;
  };
  const Case cases[] = {
      {"missing.pak.bz2", RestoreStatus::kArchiveNotOpened},
      {"plain.pak.bz2", RestoreStatus::kNoPackage},
      {"damaged.pak.bz2", RestoreStatus::kNotDecompressed},
      {"foreign.pak.bz2", RestoreStatus::kNoPackage},
  };
  for (const Case& c : cases) {
    for (const unsigned threads : {1U, 2U}) {
      SCOPED_TRACE(std::string(c.archive) + " -T " + std::to_string(threads));
      fs::remove_all(Native("out"));
      const tool::RestoreOutcome outcome = Restore(c.archive, threads);
      EXPECT_EQ(outcome.status, c.status);
      EXPECT_TRUE(Listing("out").empty());
      // A refused archive must not leave its decompressed bytes in the temporary folder either.
      EXPECT_TRUE(Listing("tmp").empty());
    }
  }
}

// The levels go before anything sees the path: the entry too shallow is
// left out, not failed, and a ".." level goes like any other, as in tar.
TEST_F(PipelineOutcomeTest, AStrippedRestorePlacesEntriesOneLevelUpAndLeavesShallowerOnesOut) {
  // With one level stripped, "one\a.txt" becomes "a.txt", "one\two\b.txt" becomes "two\b.txt" and
  // "..\c.txt" becomes "c.txt", now inside the target. "top.txt" has no level to give up, which
  // leaves three files written.
  const std::string package =
      Package({FileRecord(u"top.txt", "top"), FileRecord(u"a.txt", "a", u"one\\"),
               FileRecord(u"b.txt", "b", u"one\\two\\"), FileRecord(u"c.txt", "c", u"..\\")});
  WriteCompressed("levels.pak.bz2", package);
  // The same package uncompressed, so both ways of reading an archive have to strip alike.
  WriteBytes(Native("levels.pak"), package);
  for (const char* archive : {"levels.pak.bz2", "levels.pak"}) {
    SCOPED_TRACE(archive);
    fs::remove_all(Native("out"));
    const tool::RestoreOutcome outcome = Restore(archive, 2, {}, 1);
    EXPECT_TRUE(outcome.IsWhole());
    EXPECT_EQ(outcome.nWritten, 3U);
    EXPECT_EQ(ReadBytes(Native("out/a.txt")), "a");
    EXPECT_EQ(ReadBytes(Native("out/two/b.txt")), "b");
    EXPECT_EQ(ReadBytes(Native("out/c.txt")), "c");
    EXPECT_FALSE(fs::exists(Native("out/top.txt")));
    EXPECT_FALSE(fs::exists(Native("out/one")));
  }
  // The members and patterns see the stripped paths.
  tool::RestoreChoice choice;
  // "t*" reaches "two\b.txt", while "top.txt" is already gone. "one" was the stripped level, so it
  // matches nothing and is reported as missing.
  choice.members = {u"t*", u"one"};
  choice.bWildcards = true;
  choice.excludes = {u"c.txt"};
  fs::remove_all(Native("out"));
  const tool::RestoreOutcome chosen = Restore("levels.pak.bz2", 1, choice, 1);
  ASSERT_EQ(chosen.failed.size(), 1U);
  EXPECT_EQ(chosen.failed[0].cause, EntryFailure::Cause::kNotInArchive);
  EXPECT_EQ(chosen.failed[0].strPath, u"one");
  EXPECT_EQ(Listing("out"), std::vector<std::string>{"two"});
  EXPECT_EQ(chosen.nWritten, 1U);
}

}  // namespace
}  // namespace vorpa::test
