// A restore over existing files and a backup over an existing archive, each
// killed with SIGKILL at many points of its run (a child process, no chance
// to clean up): every file is wholly old or wholly new, the previous archive
// is whole or the new one complete, and the only leftovers are the library's
// temporary names, beside a final name or as the private folder in the
// temporary folder. The seed of the kill points is printed; VORPA_KILL_SEED
// repeats a run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "package/tar_archive.h"
#include "pipeline_fixture.h"
#include "platform/temporary_name.h"
#include "platform/text.h"
#include "support/bzip2_reference.h"
#include "support/gcc_restrict.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 20;
constexpr int kKillPoints = 30;

VORPA_BEGIN_IGNORING_GCC_RESTRICT
std::string FileName(int i) { return "f" + std::to_string(100 + i).substr(1) + ".txt"; }
VORPA_END_IGNORING_GCC_RESTRICT

bool IsTemporary(const fs::path& path) {
  const std::u8string name = path.filename().u8string();
  return platform::IsTemporaryName(U16(std::string(name.begin(), name.end())));
}

// Runs `call` in a child; kills it after `delay` (a child that ended first
// is only reaped). Whether the kill ended it.
bool RunKilledAfter(const std::function<std::int32_t()>& call, Clock::duration delay) {
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  if (child == 0) {
    ::unsetenv("DISPLAY");  // no progress window: the run is the pipeline's alone
    ::_exit(call());
  }
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// How long a whole run of `call` takes in a child.
Clock::duration TimeOfWholeRun(const std::function<std::int32_t()>& call) {
  const auto started = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::unsetenv("DISPLAY");
    ::_exit(call());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == VORPA_OK) << "the unkilled run";
  return Clock::now() - started;
}

unsigned KillSeed() {
  if (const char* given = std::getenv("VORPA_KILL_SEED")) {
    return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  }
  return std::random_device()();
}

class KillTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    fs::create_directory(Native("tree"));
    for (int i = 0; i < kFiles; ++i) {
      WriteBytes(Native("tree/" + FileName(i)), SampleText(60'000 + static_cast<std::size_t>(i)));
    }
    seed = KillSeed();
    std::cout << "kill seed " << seed << " (VORPA_KILL_SEED repeats it)\n";
    RecordProperty("kill_seed", std::to_string(seed));
  }

  // The kill points: one in each of kKillPoints equal slices of a run of
  // `duration` (a little longer, so that some land after its end).
  std::vector<Clock::duration> KillPoints(Clock::duration duration) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> within(0.0, 1.0);
    std::vector<Clock::duration> points;
    const double slice = std::chrono::duration<double>(duration).count() * 1.1 / kKillPoints;
    for (int i = 0; i < kKillPoints; ++i) {
      points.push_back(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(slice * (i + within(generator)))));
    }
    return points;
  }

  // Checks that everything below the scratch folder is one of `known`
  // (relative paths), a temporary file of the library beside them, or a
  // private folder of the library in "tmp", then removes the leftovers;
  // how many there were.
  std::size_t ExpectOnlyTemporaryLeftovers(const std::set<std::string>& known) {
    std::vector<fs::path> leftovers;
    for (auto it = fs::recursive_directory_iterator(m_folder); it != fs::end(it); ++it) {
      const std::string relative = fs::relative(it->path(), m_folder).generic_string();
      if (known.contains(relative)) continue;
      if (it->path().parent_path() == Native("tmp") && it->is_directory() &&
          IsTemporary(it->path())) {
        leftovers.push_back(it->path());
        it.disable_recursion_pending();  // whatever the private folder held
        continue;
      }
      EXPECT_TRUE(it->is_regular_file() && IsTemporary(it->path())) << "left: " << relative;
      leftovers.push_back(it->path());
    }
    for (const auto& path : leftovers) fs::remove_all(path);
    return leftovers.size();
  }

  unsigned seed = 0;
};

TEST_F(KillTest, ARestoreKilledAnywhereLeavesEachFileWhollyOldOrWhollyNew) {
  ASSERT_EQ(Backup(Path("tree"), Path("day")), VORPA_OK);
  std::set<std::string> known{"tree", "tmp", "day.pak.bz2", "target"};
  for (int i = 0; i < kFiles; ++i) {
    known.insert("tree/" + FileName(i));
    known.insert("target/" + FileName(i));
  }
  const auto oldContents = [](int i) { return "old " + std::to_string(i) + SampleText(1'000); };
  const auto lay = [&] {
    fs::remove_all(Native("target"));
    fs::create_directory(Native("target"));
    for (int i = 0; i < kFiles; ++i) WriteBytes(Native("target/" + FileName(i)), oldContents(i));
  };
  const auto restore = [this] { return Restore(Path("day.pak.bz2"), Path("target")); };
  lay();
  const auto duration = TimeOfWholeRun(restore);

  int killedMidway = 0;
  std::size_t leftovers = 0;
  for (const auto point : KillPoints(duration)) {
    lay();
    const bool bKilled = RunKilledAfter(restore, point);
    SCOPED_TRACE(
        "killed after " +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(point).count()) +
        " us of " +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(duration).count()));
    int renewed = 0;
    for (int i = 0; i < kFiles; ++i) {
      const std::string now = ReadBytes(Native("target/" + FileName(i)));
      const bool bNew = now == ReadBytes(Native("tree/" + FileName(i)));
      EXPECT_TRUE(bNew || now == oldContents(i)) << FileName(i) << " is a mix";
      renewed += bNew;
    }
    if (!bKilled) {
      EXPECT_EQ(renewed, kFiles) << "a run that ended restored everything";
    }
    killedMidway += bKilled && renewed > 0 && renewed < kFiles;
    leftovers += ExpectOnlyTemporaryLeftovers(known);
  }
  std::cout << killedMidway << " of " << kKillPoints
            << " kills between the first file and the last, " << leftovers
            << " temporary paths left\n";
}

TEST_F(KillTest, ABackupKilledAnywhereKeepsThePreviousArchiveUntilTheNewOneIsComplete) {
  fs::create_directory(Native("old"));
  WriteBytes(Native("old/x.txt"), "an older tree");
  ASSERT_EQ(Backup(Path("old"), Path("day")), VORPA_OK);
  const std::string previous = ReadBytes(Native("day.pak.bz2"));
  std::set<std::string> known{"tree", "tmp", "old", "old/x.txt", "day.pak.bz2", "new.pak"};
  for (int i = 0; i < kFiles; ++i) known.insert("tree/" + FileName(i));
  const auto backup = [this] { return Backup(Path("tree"), Path("day")); };
  const auto duration = TimeOfWholeRun(backup);

  // Whether the archive decodes to a package of the whole tree.
  const auto holdsTheTree = [this] {
    const auto package = DecompressWithReference(Native("day.pak.bz2"));
    if (!package) return false;
    WriteBytes(Native("new.pak"), *package);
    CTarArchive archive;
    if (!archive.LoadFromFile(Path("new.pak")) || archive.GetCount() != kFiles) return false;
    for (int i = 0; i < archive.GetCount(); ++i) {
      const CTarEntry& entry = archive.GetAt(i);
      const std::string name = platform::Utf16ToUtf8Lossy(entry.GetName());
      const std::string data(reinterpret_cast<const char*>(entry.GetData()),
                             static_cast<std::size_t>(entry.GetSize()));
      if (data != ReadBytes(Native("tree/" + name))) return false;
    }
    return true;
  };

  int renewed = 0;
  std::size_t leftovers = 0;
  for (const auto point : KillPoints(duration)) {
    WriteBytes(Native("day.pak.bz2"), previous);
    const bool bKilled = RunKilledAfter(backup, point);
    SCOPED_TRACE(
        "killed after " +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(point).count()) +
        " us");
    if (ReadBytes(Native("day.pak.bz2")) != previous) {
      EXPECT_TRUE(holdsTheTree()) << "the archive was replaced before the new one was complete";
      ++renewed;
    } else {
      EXPECT_TRUE(bKilled) << "a run that ended wrote the new archive";
    }
    leftovers += ExpectOnlyTemporaryLeftovers(known);
  }
  std::cout << renewed << " of " << kKillPoints << " kills after the new archive was in place, "
            << leftovers << " temporary paths left\n";
}

}  // namespace
}  // namespace vorpa::test
