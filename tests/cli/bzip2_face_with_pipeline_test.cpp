// vorpa as bzip2 where the file pipeline reads standard input, takes the
// level, decodes without writing and leaves no partial output: filters
// (tar -I among them), -1 .. -8, -t, damaged input. These pass once the
// pipeline honours those fields of the file operation.
#include <gtest/gtest.h>

#include "cli/bzip2_side_by_side.h"

namespace vorpa::test {
namespace {

class Bzip2FaceWithPipelineTest : public SideBySideTest,
                                  public ::testing::WithParamInterface<SideBySideCase> {};

TEST_P(Bzip2FaceWithPipelineTest, LeavesWhatBzip2Leaves) { ExpectSameAsBzip2(GetParam()); }

constexpr char kFiles[] = "seq 1 300000 > a && seq 7 90000 > b";
// A good stream, bytes after a stream, a stream cut short, no stream.
constexpr char kStreams[] =
    "seq 1 300000 | bzip2 > x.bz2 && (cat x.bz2; echo junk) > g.bz2 && "
    "head -c 3000 x.bz2 > cut.bz2 && echo hi > n.bz2";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Bzip2FaceWithPipelineTest,
    ::testing::Values(
        SideBySideCase{"filter_on_one_thread", kFiles, "cat a | {z} {T1}"},
        SideBySideCase{"filter_on_every_thread", kFiles, "cat a | {z} {Tall}"},
        SideBySideCase{"filter_from_a_file_and_a_dash", kFiles, "{z} < a && {z} - < b"},
        SideBySideCase{"filter_decompressing", kStreams, "cat x.bz2 | {z} -d && {z} -dc < x.bz2"},
        SideBySideCase{"filter_cat_name", kStreams, "cat x.bz2 | {cat}"},
        // tar writes the archive itself: its time is the run's, set alike after.
        SideBySideCase{"tar_through_the_filter", "mkdir dir && seq 1 300000 > dir/f && seq 1 99 > dir/g",
                       "tar -I {z} -cf x.tar.bz2 dir && rm -r dir && tar -I {z} -xf x.tar.bz2 && "
                       "touch -d @0 x.tar.bz2"},
        SideBySideCase{"level_one", kFiles, "{z} -1 a && {z} --fast -k b"},
        SideBySideCase{"levels_two_to_eight", kFiles, "for n in 2 3 4 5 6 7 8; do {z} -$n -c a; done"},
        SideBySideCase{"level_in_a_bundle_filter", kFiles, "{z} -3c < a && {z} -zk5 b"},
        SideBySideCase{"small_compresses_at_level_two_at_most", kFiles, "{z} -s a && {z} --small -1 -k b"},
        SideBySideCase{"test_sound_and_damaged", kStreams, "{z} -t x.bz2 && {z} -t cut.bz2"},
        SideBySideCase{"test_highest_status_wins", kStreams, "{z} -t x.bz2 missing n.bz2 cut.bz2"},
        SideBySideCase{"test_trailing_garbage_is_a_warning", kStreams, "{z} -t g.bz2 && {z} -tq g.bz2"},
        SideBySideCase{"test_standard_input", kStreams, "{z} -t < x.bz2 && {z} -t < cut.bz2"},
        // To standard output: bzip2 leaves its file of this case at mode 0600,
        // where vorpa gives the input's mode as on every other success.
        SideBySideCase{"decompress_trailing_garbage", kStreams, "{z} -dc g.bz2"},
        SideBySideCase{"decompress_cut_short_leaves_nothing", kStreams, "{z} -d cut.bz2"},
        SideBySideCase{"decompress_cut_short_to_stdout", kStreams, "{z} -dc x.bz2 cut.bz2"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

// The command words read standard input at "-" and test without writing.
class CommandWordsWithPipelineTest : public ScratchTest {};

TEST_F(CommandWordsWithPipelineTest, StandardInputAndTest) {
  const std::string tool = std::string("'") + VORPA_TOOL + "'";
  const std::string in = Native("in").string();
  WriteBytes(in, SampleText(2'000'000));
  const std::string packed = Native("in.bz2").string();
  ASSERT_EQ(Shell("bzip2 -k '" + in + "'"), 0);
  EXPECT_EQ(Shell("cat '" + in + "' | " + tool + " compress -c - | cmp - '" + packed + "'"), 0);
  EXPECT_EQ(Shell("cat '" + packed + "' | " + tool + " uncompress -c - | cmp - '" + in + "'"), 0);
  // Nothing written anywhere, standard output included.
  EXPECT_EQ(
      Shell("out=$(" + tool + " test '" + packed + "' - < '" + packed + "') && test -z \"$out\""),
      0);
  WriteBytes(Native("cut.bz2"), ReadBytes(packed).substr(0, 5000));
  EXPECT_EQ(
      Shell(tool + " test -q '" + packed + "' '" + Native("cut.bz2").string() + "' 2>/dev/null"),
      2);
  EXPECT_FALSE(std::filesystem::exists(Native("cut")));
}

}  // namespace
}  // namespace vorpa::test
