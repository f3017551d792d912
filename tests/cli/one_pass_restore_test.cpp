// restore, list and verify as one reading of the archive: all or nothing
// over an existing tree whatever is damaged, a foreign archive or a bomb
// refused at its header, pipes and FIFOs read once, and the last of two
// entries for one path deciding in restore and verify alike.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "package/package_bytes.h"
#include "support/posix/small_mount.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

// Every file and folder below `root`: the relative path, and the contents
// (folders "/").
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> found;
  if (!fs::exists(root)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    found[relative] = entry.is_directory() ? "/" : ReadBytes(entry.path());
  }
  return found;
}

class OnePassRestoreTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    fs::create_directories(Native("tmp"));
    fs::create_directories(Native("tree/deep/er"));
    // Several bzip2 blocks, so that damage can lie in the first, a middle
    // or the last of them.
    WriteBytes(Native("tree/noise.bin"), RandomBytes(2 << 20, 11));
    WriteBytes(Native("tree/deep/a.txt"), SampleText(20'000));
    WriteBytes(Native("tree/deep/er/b.txt"), "b\n");
    WriteBytes(Native("tree/z.txt"), "the last\n");
    ASSERT_EQ(Tool("-q backup tree day"), 0) << m_strErr;
  }

  std::string Q(const std::string& name) const { return "'" + Native(name).string() + "'"; }
  int Tool(const std::string& arguments, const std::string& input = "") {
    const int status =
        Shell("cd " + Q("") + " && " + input + " env -u DISPLAY TMPDIR=" + Q("tmp") + " '" +
              VORPA_TOOL + "' " + arguments + " >" + Q("out") + " 2>" + Q("err"));
    m_strOut = ReadBytes(Native("out"));
    m_strErr = ReadBytes(Native("err"));
    return status;
  }
  // An older tree at `folder`: one file changed, one that the archive has
  // not, one missing.
  void PrepareOldTree(const std::string& folder) {
    ASSERT_EQ(Tool("restore -q day.pak.bz2 " + folder), 0) << m_strErr;
    WriteBytes(Native(folder + "/deep/a.txt"), "an older a\n");
    WriteBytes(Native(folder + "/own.txt"), "the user's own\n");
    fs::remove(Native(folder + "/z.txt"));
  }
  bool NothingLeftInTmp() const { return fs::is_empty(m_folder / "tmp"); }

  std::string m_strOut;
  std::string m_strErr;
};

struct Damage {
  const char* label;
  double at;  // where in the archive, of its size
  bool bTruncate;
};

TEST_F(OnePassRestoreTest, DamageAnywhereLeavesTheTargetAsItWasAndMakesNoFolder) {
  const std::string archive = ReadBytes(Native("day.pak.bz2"));
  ASSERT_GT(archive.size(), 2'000'000u);
  PrepareOldTree("old");
  const auto before = Snapshot(Native("old"));
  const Damage cases[] = {
      {"first block", 0.001, false},
      {"middle block", 0.5, false},
      {"last block", 0.999, false},
      {"stream CRC cut off", 1.0, true},
  };
  for (const Damage& damage : cases) {
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(std::string(damage.label) + ", -T " + threads);
      std::string bytes = archive;
      if (damage.bTruncate) {
        bytes.resize(bytes.size() - 6);
      } else {
        bytes[static_cast<std::size_t>(damage.at * static_cast<double>(bytes.size() - 1))] ^= 0x55;
      }
      WriteBytes(Native("bad.pak.bz2"), bytes);
      EXPECT_EQ(Tool(std::string("-T ") + threads + " restore bad.pak.bz2 old"), 2) << m_strOut;
      EXPECT_EQ(Snapshot(Native("old")), before);
      EXPECT_EQ(Tool(std::string("-T ") + threads + " restore bad.pak.bz2 new"), 2);
      EXPECT_FALSE(fs::exists(Native("new"))) << "no folder made for a damaged archive";
      for (const char* command : {"list", "verify"}) {
        EXPECT_EQ(Tool(std::string("-T ") + threads + " " + command + " bad.pak.bz2"), 2)
            << command;
        EXPECT_TRUE(m_strOut.empty()) << command << ": nothing listed of a damaged archive";
      }
      EXPECT_TRUE(NothingLeftInTmp());
    }
  }
}

// A package whose last record ends early, in sound bzip2 data: the package
// reader finds it only at the very end, after every other entry was staged.
TEST_F(OnePassRestoreTest, ADamagedLastRecordLeavesTheTargetAsItWas) {
  PrepareOldTree("old");
  const auto before = Snapshot(Native("old"));
  std::string package =
      Package({FileRecord(u"a.txt", "new a\n", u"deep\\"), FileRecord(u"own.txt", "replaced\n"),
               FileRecord(u"c.txt", SampleText(5'000), u"fresh\\")});
  package.resize(package.size() - 100);
  WriteBytes(Native("cut.pak"), package);
  ASSERT_EQ(Shell("bzip2 -k " + Q("cut.pak")), 0);
  EXPECT_EQ(Tool("restore cut.pak.bz2 old"), 2);
  EXPECT_NE(m_strErr.find("no valid package"), std::string::npos) << m_strErr;
  EXPECT_EQ(Snapshot(Native("old")), before) << "no new file, no new folder";
  EXPECT_EQ(Tool("verify cut.pak.bz2"), 2);
  EXPECT_TRUE(NothingLeftInTmp());
}

// A file of zeros compresses a thousandfold: its header says at once that
// it holds no package, and nothing of it is decompressed anywhere.
TEST_F(OnePassRestoreTest, AForeignArchiveOrABombIsRefusedAtItsHeader) {
  ASSERT_EQ(Shell("head -c 200000000 /dev/zero | bzip2 -9 > " + Q("zeros.bz2")), 0);
  WriteBytes(Native("tar.pak"), Package({FileRecord(u"x", "x")}, "FOREIGNTAR 9"));
  ASSERT_EQ(Shell("bzip2 -k " + Q("tar.pak")), 0);
  PrepareOldTree("old");
  const auto before = Snapshot(Native("old"));
  for (const char* archive : {"zeros.bz2", "tar.pak.bz2"}) {
    SCOPED_TRACE(archive);
    EXPECT_EQ(Tool(std::string("restore ") + archive + " old"), 2);
    EXPECT_NE(m_strErr.find("no valid package"), std::string::npos) << m_strErr;
    EXPECT_EQ(Snapshot(Native("old")), before);
    EXPECT_EQ(Tool(std::string("restore ") + archive + " new"), 2);
    EXPECT_FALSE(fs::exists(Native("new")));
    EXPECT_EQ(Tool(std::string("list ") + archive), 2);
    EXPECT_EQ(Tool(std::string("verify ") + archive + " old"), 2);
    EXPECT_TRUE(NothingLeftInTmp());
  }
}

TEST_F(OnePassRestoreTest, PipesFifosAndStandardInputAreReadOnceInOrder) {
  ASSERT_EQ(::mkfifo(Native("fifo").c_str(), 0600), 0);
  struct Source {
    const char* label;
    std::string operand;
    std::string input;  // what the shell puts before the tool
  };
  const std::string cat = "cat day.pak.bz2 |";
  const Source sources[] = {
      {"-", "-", cat},
      {"/dev/stdin", "/dev/stdin", cat},
      {"a FIFO", "fifo", "(cat day.pak.bz2 > fifo &) ;"},
      {"a process substitution", "<(cat day.pak.bz2)", "bash -c \"exec"},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.label);
    const bool bBash = source.input.starts_with("bash");
    const auto run = [&](const std::string& command) {
      if (!bBash) return Tool(command, source.input);
      return Shell("cd " + Q("") + " && bash -c \"env -u DISPLAY TMPDIR=tmp '" + VORPA_TOOL + "' " +
                   command + " >out 2>err\"");
    };
    fs::remove_all(Native("restored"));
    EXPECT_EQ(run("restore -T 4 " + source.operand + " restored"), 0) << ReadBytes(Native("err"));
    EXPECT_EQ(Snapshot(Native("restored")), Snapshot(Native("tree")));
    EXPECT_EQ(run("list " + source.operand), 0) << ReadBytes(Native("err"));
    EXPECT_NE(ReadBytes(Native("out")).find("4 files, "), std::string::npos);
    EXPECT_EQ(run("verify -T 1 " + source.operand + " tree"), 0) << ReadBytes(Native("err"));
    EXPECT_TRUE(NothingLeftInTmp());
  }
  // A damaged archive from a pipe is refused as from a file.
  EXPECT_EQ(Tool("list -", "head -c 100000 day.pak.bz2 |"), 2);
  EXPECT_NE(m_strErr.find("damaged or truncated"), std::string::npos) << m_strErr;
}

// Two entries for one path: the restore leaves the last one there, and
// verify compares with that one, not the first.
TEST_F(OnePassRestoreTest, TheLastOfTwoEntriesForOnePathWinsInRestoreAndVerify) {
  WriteBytes(Native("twice.pak"),
             Package({FileRecord(u"d.txt", "first\n"), FileRecord(u"e.txt", "only\n"),
                      FileRecord(u"d.txt", "second one\n")}));
  ASSERT_EQ(Shell("bzip2 -k " + Q("twice.pak")), 0);
  EXPECT_EQ(Tool("restore twice.pak.bz2 out2"), 0) << m_strErr;
  EXPECT_EQ(ReadBytes(Native("out2/d.txt")), "second one\n");
  EXPECT_EQ(Tool("verify twice.pak.bz2 out2"), 0) << m_strOut;
  WriteBytes(Native("out2/d.txt"), "first\n");
  EXPECT_EQ(Tool("verify twice.pak.bz2 out2"), 1);
  EXPECT_EQ(m_strOut, "size differs: d.txt\n1 of 3 files differ\n");
}

// Past the size limit a write fails (SIGXFSZ is ignored) and the restore
// stops with the target as it was; on a full disk alike.
TEST_F(OnePassRestoreTest, TheSizeLimitStopsTheRestoreWithTheTargetAsItWas) {
  PrepareOldTree("old");
  const auto before = Snapshot(Native("old"));
  EXPECT_EQ(Tool("restore day.pak.bz2 old", "ulimit -f 1024;"), 2);
  EXPECT_NE(m_strErr.find("noise.bin: cannot be written: File too large"), std::string::npos)
      << m_strErr;
  EXPECT_EQ(Snapshot(Native("old")), before);
  EXPECT_TRUE(NothingLeftInTmp());
}

// The temporary names anywhere below `root`.
std::vector<std::string> TemporaryNames(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename().string().starts_with(".vorpa-")) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

// Killed at any point, a restore leaves each file old or new (never part of
// one), nothing in the temporary folder, and no staged name that the next
// restore into the folder does not remove; list and verify leave nothing.
TEST_F(OnePassRestoreTest, AKillAtAnyPointLeavesOldOrNewAndTheNextRunClearsWhatWasStaged) {
  fs::create_directories(Native("tree/many"));
  for (int i = 0; i < 300; ++i) {
    WriteBytes(Native("tree/many/f" + std::to_string(i)), SampleText(2'000 + i));
  }
  ASSERT_EQ(Tool("-q backup -f tree day"), 0) << m_strErr;
  PrepareOldTree("old");
  const auto before = Snapshot(Native("old"));
  const auto after = [&] {
    auto tree = Snapshot(Native("tree"));
    tree["own.txt"] = "the user's own\n";
    return tree;
  }();
  for (const char* delay : {"0.02", "0.05", "0.1", "0.2", "0.4"}) {
    for (const char* command : {"-T 1 restore day.pak.bz2 old", "-T 4 restore day.pak.bz2 old",
                                "list day.pak.bz2", "verify -T 1 day.pak.bz2 old"}) {
      SCOPED_TRACE(std::string(command) + " killed after " + delay + " s");
      ASSERT_EQ(Shell("cd " + Q("") + " && (env -u DISPLAY TMPDIR=tmp '" + VORPA_TOOL + "' " +
                      command + " >/dev/null 2>&1 & pid=$!; sleep " + delay +
                      "; kill -9 $pid; wait $pid) 2>/dev/null; true"),
                0);
      EXPECT_EQ(Snapshot(Native("tmp")), (std::map<std::string, std::string>{}));
      const auto now = Snapshot(Native("old"));
      for (const auto& [path, contents] : now) {
        if (fs::path(path).filename().string().starts_with(".vorpa-")) continue;
        const auto old = before.find(path);
        const auto fresh = after.find(path);
        const bool bOld = old != before.end() && old->second == contents;
        const bool bNew = fresh != after.end() && fresh->second == contents;
        EXPECT_TRUE(bOld || bNew) << path << " is neither the old file nor the new one";
      }
    }
  }
  ASSERT_EQ(Tool("restore -q day.pak.bz2 old"), 0) << m_strErr;
  EXPECT_EQ(Snapshot(Native("old")), after);
  EXPECT_TRUE(TemporaryNames(Native("old")).empty());
}

// A sub-tree that is not there yet is written inside one staged folder and
// takes its name in one step: killed at any point, it is there whole or not
// at all, and the next restore removes the staged folder a kill left.
TEST_F(OnePassRestoreTest, ANewSubTreeIsThereWholeOrNotAtAllWhateverEndsTheRestore) {
  for (int i = 0; i < 300; ++i) {
    WriteBytes(Native("tree/many/sub" + std::to_string(i % 7) + "/f" + std::to_string(i)),
               SampleText(3'000 + i));
  }
  ASSERT_EQ(Tool("-q backup -f tree day"), 0) << m_strErr;
  PrepareOldTree("old");
  fs::remove_all(Native("old/many"));
  const auto whole = Snapshot(Native("tree/many"));
  for (const char* delay : {"0.05", "0.1", "0.2", "0.3", "0.5"}) {
    SCOPED_TRACE(std::string("killed after ") + delay + " s");
    ASSERT_EQ(Shell("cd " + Q("") + " && (env -u DISPLAY TMPDIR=tmp '" + VORPA_TOOL +
                    "' -T 2 restore day.pak.bz2 old >/dev/null 2>&1 & pid=$!; sleep " + delay +
                    "; kill -9 $pid; wait $pid) 2>/dev/null; true"),
              0);
    if (fs::exists(Native("old/many"))) {
      EXPECT_EQ(Snapshot(Native("old/many")), whole);
    }
  }
  ASSERT_EQ(Tool("restore -q day.pak.bz2 old"), 0) << m_strErr;
  EXPECT_EQ(Snapshot(Native("old/many")), whole);
  EXPECT_TRUE(TemporaryNames(Native("old")).empty());
}

}  // namespace
}  // namespace vorpa::test
