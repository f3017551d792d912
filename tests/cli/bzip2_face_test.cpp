// vorpa with bzip2's command line, beside bzip2 itself: files compressed
// and decompressed at level 9, the names of outputs, the inputs removed or
// kept, the refusals and the exit statuses. What needs the file pipeline's
// standard input, levels and test-only decoding is in
// bzip2_face_with_pipeline_test.cpp.
#include <gtest/gtest.h>

#include "cli/bzip2_side_by_side.h"

namespace vorpa::test {
namespace {

class Bzip2FaceTest : public SideBySideTest,
                      public ::testing::WithParamInterface<SideBySideCase> {};

TEST_P(Bzip2FaceTest, LeavesWhatBzip2Leaves) { ExpectSameAsBzip2(GetParam()); }

// Files of a few blocks, and a stream of each decompressed name's kind.
constexpr char kFiles[] = "seq 1 300000 > a && seq 7 90000 > b && chmod 640 b";
constexpr char kStreams[] =
    "seq 1 20000 | bzip2 > x.bz2 && cp x.bz2 y.bz && cp x.bz2 t.tbz2 && cp x.bz2 u.tbz && "
    "cp x.bz2 plain && echo hi > n.bz2";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Bzip2FaceTest,
    ::testing::Values(
        SideBySideCase{"compress_replaces_each_file", kFiles, "{z} a b"},
        SideBySideCase{"compress_on_one_thread_and_on_all", kFiles, "{z} {T1} a && {z} {Tall} b"},
        SideBySideCase{"keep", kFiles, "{z} -k a && {z} --keep b"},
        SideBySideCase{"bundled_keep_force_best", "seq 1 300000 > a && echo old > a.bz2", "{z} -kf9 a"},
        SideBySideCase{"long_options", "seq 1 300000 > a && echo old > a.bz2", "{z} --compress --force --best a"},
        SideBySideCase{"existing_output_refused", "seq 1 300000 > a && echo old > a.bz2", "{z} a"},
        SideBySideCase{"existing_output_refused_quietly", "seq 1 300000 > a && echo old > a.bz2", "{z} -q a"},
        SideBySideCase{"stdout_of_several_files", kFiles, "{z} -c a b"},
        SideBySideCase{"stdout_long_and_bundled", kFiles, "{z} --stdout a && {z} -kc b"},
        SideBySideCase{"one_operand_missing_the_others_done", kFiles, "{z} a missing b"},
        SideBySideCase{"compressed_name_skipped_the_others_done", "seq 1 300000 > a && cp a z.bz2 && cp a z.tbz", "{z} z.bz2 a z.tbz"},
        SideBySideCase{"compressed_name_skipped_with_force_too", "seq 1 30 > z.bz2", "{z} -f z.bz2"},
        SideBySideCase{"link_refused", "seq 1 300000 > a && ln -s a l", "{z} l"},
        SideBySideCase{"link_taken_with_force", "seq 1 300000 > a && ln -s a l", "{z} -f l"},
        SideBySideCase{"link_read_to_stdout", "seq 1 300000 > a && ln -s a l", "{z} -c l"},
        SideBySideCase{"folder_refused_even_with_force", "mkdir d", "{z} d; {z} -f d"},
        // As root the output is the input's owner's; as anyone else the chown fails and both keep theirs.
        SideBySideCase{"owner_copied", "seq 1 300000 > a && (chown 1234:1234 a 2>/dev/null || true) && cp -p a b", "{z} {T1} a && {z} {Tall} b"},
        SideBySideCase{"hard_linked_input_refused", "seq 1 300000 > a && ln a h", "{z} a; {z} -k h"},
        SideBySideCase{"hard_linked_input_taken_with_force", "seq 1 300000 > a && ln a h", "{z} -f a"},
        SideBySideCase{"hard_linked_input_read_to_stdout", "seq 1 300000 > a && ln a h", "{z} -c a"},
        SideBySideCase{"dash_dash_ends_the_options", "seq 1 300 > ./-k", "{z} -- -k"},
        SideBySideCase{"decompressed_names", kStreams, "{z} -d x.bz2 y.bz t.tbz2 u.tbz plain"},
        SideBySideCase{"decompress_bundled_and_long", kStreams, "{z} -dk x.bz2 && {z} --decompress --keep y.bz"},
        SideBySideCase{"decompress_keeps_with_stdout", kStreams, "{z} -dc x.bz2 y.bz"},
        SideBySideCase{"decompress_not_bzip2", kStreams, "{z} -d n.bz2"},
        SideBySideCase{"decompress_highest_status_wins", kStreams, "{z} -d n.bz2 missing.bz2 x.bz2"},
        SideBySideCase{"decompress_existing_output_refused", "seq 1 20000 | bzip2 > x.bz2 && echo mine > x", "{z} -d x.bz2"},
        SideBySideCase{"decompress_existing_output_forced", "seq 1 20000 | bzip2 > x.bz2 && echo mine > x", "{z} -df x.bz2"},
        SideBySideCase{"decompress_link_refused", "seq 1 20000 | bzip2 > x.bz2 && ln -s x.bz2 l.bz2", "{z} -d l.bz2"},
        SideBySideCase{"unzip_name_decompresses", kStreams, "{unz} x.bz2 t.tbz2"},
        SideBySideCase{"unzip_name_compresses_with_z", "seq 1 300000 > a", "{unz} -z a"},
        SideBySideCase{"cat_name_writes_stdout", kStreams, "{cat} x.bz2 y.bz"},
        SideBySideCase{"bad_option", kFiles, "{z} -Q a; {z} --frobnicate a"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

}  // namespace
}  // namespace vorpa::test
