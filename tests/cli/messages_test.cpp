// What the tool says when something fails or is left out, against real
// files: each row a command and the whole of standard error, so that a
// message naming the wrong path, losing the system's reason, or followed by
// a second line that says nothing new shows up as a difference.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

namespace fs = std::filesystem;

struct MessageCase {
  const char* label;
  const char* setup;  // shell commands in the scratch folder; VORPA is the tool
  const char* arguments;
  const char* told;  // all of standard error
};

class MessagesTest : public ScratchTest, public ::testing::WithParamInterface<MessageCase> {
 protected:
  std::string WithTool(const std::string& commands) const {
    std::string text = commands;
    for (std::size_t at; (at = text.find("VORPA")) != std::string::npos;) {
      text.replace(at, 5, std::string("'") + VORPA_TOOL + "'");
    }
    return "cd '" + m_folder.string() + "' && " + text;
  }
};

TEST_P(MessagesTest, TellsThePathAtFaultAndTheReason) {
  const MessageCase& c = GetParam();
  fs::create_directories(Native("tree/sub"));
  WriteBytes(Native("tree/notes.txt"), "hallo\n");
  WriteBytes(Native("tree/sub/deeper.txt"), "tief\n");
  ASSERT_EQ(Shell(WithTool(c.setup)), 0) << c.setup;
  Shell(WithTool("env -u DISPLAY VORPA " + std::string(c.arguments) + " >out 2>err"));
  EXPECT_EQ(ReadBytes(Native("err")), c.told) << c.arguments;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, MessagesTest,
    ::testing::Values(
        // The target, not the source, when the target is what cannot be made.
        MessageCase{"compress_target_not_creatable", "echo x > a && mkdir a.bz2", "compress -f a", "vorpa: a.bz2: cannot be created: Is a directory\n"},
        MessageCase{"compress_target_not_creatable_on_one_thread", "echo x > a && mkdir a.bz2", "-T 1 compress -f a", "vorpa: a.bz2: cannot be created: Is a directory\n"},
        MessageCase{"uncompress_target_not_creatable", "echo x | bzip2 > b.bz2 && mkdir b", "uncompress -f b.bz2", "vorpa: b: cannot be created: Is a directory\n"},
        MessageCase{"bzip2_target_not_creatable", "echo x > a && mkdir a.bz2", "-f a", "vorpa: a.bz2: cannot be created: Is a directory\n"},
        MessageCase{"bzip2_decompress_target_not_creatable", "echo x | bzip2 > b.bz2 && mkdir b", "-dkf b.bz2", "vorpa: b: cannot be created: Is a directory\n"},
        // list and verify: the system's reason.
        MessageCase{"list_of_a_missing_file", "true", "list nonexist", "vorpa: nonexist: cannot be opened: No such file or directory\n"},
        MessageCase{"list_of_a_folder", "true", "list tree", "vorpa: tree: cannot be opened: Is a directory\n"},
        MessageCase{"verify_of_a_missing_file", "true", "verify nonexist tree", "vorpa: nonexist: cannot be opened: No such file or directory\n"},
        MessageCase{"patterns_not_there", "true", "backup --exclude-from nonexist.lst tree x", "vorpa: nonexist.lst: the patterns cannot be read: No such file or directory\n"},
        MessageCase{"patterns_in_a_folder", "mkdir lst", "backup --exclude-from lst tree x", "vorpa: lst: the patterns cannot be read: Is a directory\n"},
        // One line for one failure.
        MessageCase{"restore_of_a_missing_archive", "true", "restore nonexist.pak.bz2 r", "vorpa: nonexist.pak.bz2: cannot be opened: No such file or directory\n"},
        MessageCase{"restore_of_a_pattern_not_matched", "VORPA -q backup tree t", "restore --wildcards t.pak.bz2 r '*.pdf'", "vorpa: *.pdf: not found in the archive\n"},
        MessageCase{"restore_of_a_member_excluded", "VORPA -q backup tree t", "restore --exclude '*.txt' t.pak.bz2 r notes.txt", "vorpa: notes.txt: not found in the archive\n"},
        MessageCase{"list_of_a_member_not_there", "VORPA -q backup tree t", "list t.pak.bz2 sub/deeper.txt nothere", "vorpa: nothere: not found in the archive\n"},
        MessageCase{"restore_of_no_package", "echo text > t.pak", "restore t.pak r", "vorpa: t.pak: no valid package (damaged, truncated, or of another version); nothing restored\n"},
        MessageCase{"strip_components_not_a_count", "true", "restore --strip-components x t.pak.bz2 r", "vorpa: invalid count of levels 'x' for --strip-components\nTry 'vorpa --help'.\n"},
        MessageCase{"wildcards_without_members", "true", "verify --wildcards t.pak.bz2", "vorpa: option '--wildcards' does not apply to verify (it is for restore and list)\nTry 'vorpa --help'.\n"},
        MessageCase{"backup_below_a_missing_folder", "true", "backup tree nodir/z", "vorpa: nodir/z.pak.bz2: cannot be created: No such file or directory\n"},
        // The target is tried before the walk: the name the walk would meet is never named.
        MessageCase{"backup_target_tried_before_the_walk", "printf x > 'tree/back\\slash.txt'", "backup tree nodir/z", "vorpa: nodir/z.pak.bz2: cannot be created: No such file or directory\n"},
        MessageCase{"restore_below_a_missing_folder", "VORPA -q backup tree t", "restore t.pak.bz2 gone/r", "vorpa: gone/r: cannot be created: No such file or directory\n"},
        MessageCase{"restore_of_a_member_not_there", "VORPA -q backup tree t", "restore t.pak.bz2 r nothere", "vorpa: nothere: not found in the archive\n"},
        // A name the package cannot hold, as it is; the failure it causes, in its own words.
        MessageCase{"name_with_a_backslash", "printf x > 'tree/back\\slash.txt'", "backup tree x", "vorpa: tree/back\\slash.txt: name not representable in a package (not UTF-8, or holding a backslash)\nvorpa: tree: the backup is incomplete: 1 file left out (--ignore-failed-read accepts that)\n"},
        // Words that say what happened.
        MessageCase{"no_recursion", "true", "backup --no-recursion tree x", "vorpa: tree: 1 sub-folder left out, as --no-recursion asks\n"},
        MessageCase{"backup_to_an_empty_operand", "true", "backup tree ''", "vorpa: the TARGET operand is empty: vorpa backup FOLDER TARGET\nTry 'vorpa --help'.\n"},
        // The archive is never stored in itself, as tar's "file is the archive; not dumped"; once for the one written and the one it replaces.
        MessageCase{"backup_into_its_own_folder", "true", "backup tree tree/t", "vorpa: tree/t.pak.bz2: file is the archive; not stored\n"},
        MessageCase{"backup_replacing_the_archive_in_its_folder", "VORPA -q backup tree tree/t", "backup -f tree tree/t", "vorpa: tree/t.pak.bz2: file is the archive; not stored\n"},
        MessageCase{"backup_meets_the_archive_under_another_name", "VORPA -q backup tree t && ln t.pak.bz2 tree/sub/copy", "backup -f tree t", "vorpa: tree/sub/copy: file is the archive; not stored\n"},
        // What a pattern matches is gone, also what the package could not hold.
        MessageCase{"exclude_takes_what_the_package_cannot_hold", "mkfifo tree/pipe && mkdir tree/skip && printf x > \"tree/skip/$(printf 'bad\\377')\" && printf x > \"tree/$(printf 'odd\\377')\"", "backup --exclude pipe --exclude skip --exclude 'odd*' tree x", ""},
        MessageCase{"without_exclude_what_the_package_cannot_hold_is_told", "mkfifo tree/pipe && mkdir tree/skip && printf x > \"tree/skip/$(printf 'bad\\377')\"", "backup tree x", "vorpa: tree/skip/bad\xEF\xBF\xBD: name not representable in a package (not UTF-8, or holding a backslash)\nvorpa: tree: not stored, as the package format cannot hold them: 1 pipe, socket or device\nvorpa: tree: the backup is incomplete: 1 file left out (--ignore-failed-read accepts that)\n"},
        MessageCase{"restore_into_an_empty_operand", "VORPA -q backup tree t", "restore t.pak.bz2 ''", "vorpa: the FOLDER operand is empty: vorpa restore ARCHIVE FOLDER [MEMBER...]\nTry 'vorpa --help'.\n"},
        MessageCase{"option_of_three_other_commands", "true", "restore -f t.pak.bz2 r", "vorpa: option '-f' does not apply to restore (it is for compress, uncompress and backup)\nTry 'vorpa --help'.\n"},
        MessageCase{"unknown_long_option", "true", "--frobnicate backup tree x", "vorpa: unknown option '--frobnicate'\nTry 'vorpa --help'.\n"},
        MessageCase{"unknown_short_option", "true", "-V backup tree x", "vorpa: unknown option '-V'\nTry 'vorpa --help'.\n"},
        MessageCase{"usage_is_no_option", "true", "list --usage t.pak.bz2", "vorpa: unknown option '--usage'\nTry 'vorpa --help'.\n"},
        // Control characters of any path or word given, shown as "?".
        MessageCase{"folder_with_control_characters", "true", "backup \"$(printf '\\033[2Jd')\" x", "vorpa: ?[2Jd: cannot be backed up: no such folder\n"},
        MessageCase{"patterns_with_control_characters", "true", "backup --exclude-from \"$(printf '\\033]0;x\\007')\" tree x", "vorpa: ?]0;x?: the patterns cannot be read: No such file or directory\n"},
        MessageCase{"option_with_control_characters", "true", "list \"$(printf -- '--\\033[2J')\" t.pak.bz2", "vorpa: unknown option '--?[2J'\nTry 'vorpa --help'.\n"},
        MessageCase{"command_with_control_characters", "true", "help \"$(printf '\\033[2J')\"", "vorpa: unknown command '?[2J'\nTry 'vorpa --help'.\n"},
        MessageCase{"archive_with_control_characters", "true", "list \"$(printf '\\033[2J')\"", "vorpa: ?[2J: cannot be opened: No such file or directory\n"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

}  // namespace
}  // namespace vorpa::test
