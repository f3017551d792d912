// What a restore chooses and where it places it: MEMBERs as paths or as
// shell patterns, --exclude before them, and --strip-components on the
// package's folders and the tree's account alike. Pure functions of the
// entries' paths (no file is looked at: no keep option is asked).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tool/restore_selection.h"
#include "tool/stripped_paths.h"

namespace vorpa::tool {
namespace {

// EntryRecord lists the name before the folder, so the arguments change places here. A folder is
// given with its closing separator, or empty at the top level, because ChoiceTest joins folder and
// name without adding one.
EntryRecord Entry(std::u16string folder, std::u16string name) {
  return {std::move(name), std::move(folder), 1, {}};
}

// An empty `stripped` and none are different results: "a\b\" less 2 levels is "", so the entry
// lands at the top, while less 3 levels there is no place for it and it is left out.
struct StripCase {
  const char* label;
  std::u16string folder;
  unsigned levels;
  std::optional<std::u16string> stripped;  // none: left out
};

// Takes its rows by value parameter, so a new case needs only a row in the table below, with a
// label made of letters, digits and underscores, since the label becomes part of the test's name.
class StripTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripTest, DropsLeadingFolderLevelsOrLeavesTheEntryOut) {
  const StripCase& c = GetParam();
  const auto stripped = StrippedHead(Entry(c.folder, u"f.txt"), c.levels);
  // Must be an ASSERT: past this line either both sides hold a value or neither does, which is
  // what makes the dereference of c.stripped below valid.
  ASSERT_EQ(stripped.has_value(), c.stripped.has_value());
  if (!stripped) return;
  EXPECT_EQ(stripped->strFolder, *c.stripped);
  EXPECT_EQ(stripped->strName, u"f.txt");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, StripTest,
    ::testing::Values(
        StripCase{"none_asked", u"a\\b\\", 0, u"a\\b\\"},
        StripCase{"one_of_two", u"a\\b\\", 1, u"b\\"},
        StripCase{"all_levels", u"a\\b\\", 2, u""},
        StripCase{"more_than_there_are", u"a\\b\\", 3, std::nullopt},
        StripCase{"top_level_entry", u"", 1, std::nullopt},
        StripCase{"top_level_entry_unstripped", u"", 0, u""},
        StripCase{"slashes_count_too", u"a/b/", 1, u"b/"},
        StripCase{"empty_levels_do_not_count", u"a\\\\b\\", 1, u"b\\"},
        StripCase{"leading_separator_is_no_level", u"\\a\\b\\", 1, u"b\\"},
        // Dropped like any level, as tar drops it; what is left is placed
        // (and checked) as ever.
        StripCase{"parent_level", u"..\\a\\", 1, u"a\\"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

NodeRecord Node(NodeType type, std::string path, std::string link = {}) {
  // Fields other than type, path and link keep their defaults, so comparing whole records in the
  // tests below comes down to these three.
  NodeRecord record;
  record.type = type;
  record.strPath = std::move(path);
  record.strLink = std::move(link);
  return record;
}

// One level off: "top" has nothing left and goes, "top/sub" becomes "sub". "alone.txt" has no
// folder to lose and goes too, taking "top/of_alone" with it, since that hard link would have no
// first name to link to. A hard link's text is a path in the package and is stripped like one
// ("top/a.txt" to "a.txt"); a symbolic link's text stays as it is.
TEST(StrippedNodesTest, FollowTheEntriesAndTakeHardLinksWithTheirFirstName) {
  const std::vector<NodeRecord> records = {
      Node(NodeType::kFolder, "top"),
      Node(NodeType::kFolder, "top/sub"),
      Node(NodeType::kFile, "top/a.txt"),
      Node(NodeType::kFile, "alone.txt"),
      Node(NodeType::kHardLink, "top/sub/second", "top/a.txt"),
      Node(NodeType::kHardLink, "top/of_alone", "alone.txt"),
      Node(NodeType::kSymbolicLink, "top/up", "../elsewhere"),
  };
  const std::vector<NodeRecord> expected = {
      Node(NodeType::kFolder, "sub"),
      Node(NodeType::kFile, "a.txt"),
      Node(NodeType::kHardLink, "sub/second", "a.txt"),
      Node(NodeType::kSymbolicLink, "up", "../elsewhere"),
  };
  EXPECT_EQ(StrippedNodes(records, 1), expected);
  EXPECT_EQ(StrippedNodes(records, 0), records);
  // The deepest path, "top/sub/second", has three levels, so taking three away leaves no name for
  // any record.
  EXPECT_TRUE(StrippedNodes(records, 3).empty());
}

// "build" matches one level of a path, so the folder goes with the file below it. "top/kept"
// matches nothing itself but is a hard link to that file, so it goes as well. The symbolic link
// stays, since its text "build" is not its path. In the second call stripping removes the record
// "top" and the "top/" of the other four, so the pattern "top" finds nothing and 4 of 5 remain.
TEST(ChosenNodesTest, LeaveOutWhatIsExcludedAndHardLinksToIt) {
  const std::vector<NodeRecord> records = {
      Node(NodeType::kFolder, "top"),
      Node(NodeType::kFolder, "top/build"),
      Node(NodeType::kFile, "top/build/x.o"),
      Node(NodeType::kHardLink, "top/kept", "top/build/x.o"),
      Node(NodeType::kSymbolicLink, "top/link", "build"),
  };
  const std::vector<NodeRecord> expected = {
      Node(NodeType::kFolder, "top"),
      Node(NodeType::kSymbolicLink, "top/link", "build"),
  };
  EXPECT_EQ(ChosenNodes(records, {u"build"}, 0), expected);
  // Stripped first: the patterns see the paths as placed.
  EXPECT_EQ(ChosenNodes(records, {u"top"}, 1).size(), 4U);
}

// `selected` is compared as a sequence, so a row must name its paths in the order of kEntries.
// `unmatched` holds the members that chose no entry, spelled as they were given.
struct ChoiceCase {
  const char* label;
  std::vector<std::u16string> members;
  bool bWildcards;
  std::vector<std::u16string> excludes;
  std::vector<std::u16string> selected;  // of kEntries, "/" between levels
  std::vector<std::u16string> unmatched;
};

// Two files share the name plan.txt in different folders, which tells a match on the whole path
// from a match on the name: the anchored pattern "plan.txt" must find neither. Every row's
// expected list depends on these entries, so a new one here can change many rows.
const EntryRecord kEntries[] = {
    Entry(u"", u"notes.txt"),           Entry(u"docs\\", u"plan.txt"),
    Entry(u"docs\\old\\", u"plan.txt"), Entry(u"docs\\old\\", u"scan.png"),
    Entry(u"src\\", u"main.cpp"),
};

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, ChoosesAsTarDoes) {
  const ChoiceCase& c = GetParam();
  RestoreChoice choice;
  choice.members = c.members;
  choice.bWildcards = c.bWildcards;
  choice.excludes = c.excludes;
  // The selection gathers which members have matched as entries pass through it, so each row needs
  // a fresh one.
  CRestoreSelection selection(choice);
  std::vector<std::u16string> selected;
  for (const EntryRecord& entry : kEntries) {
    // The second argument is a placeholder, since no row asks for anything that would need it.
    if (selection.FateOf(entry, u"unused") == EntryFate::kWrite) {
      std::u16string path = entry.strFolder + entry.strName;
      // Entries separate levels with backslashes; turning them into slashes lets the table be
      // written without escapes.
      for (char16_t& unit : path) unit = unit == u'\\' ? u'/' : unit;
      selected.push_back(path);
    }
  }
  EXPECT_EQ(selected, c.selected);
  // Asked only after the loop: a member counts as unmatched until some entry has matched it, so an
  // earlier call would name members whose entries were still to come.
  EXPECT_EQ(selection.Unmatched(), c.unmatched);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ChoiceTest,
    ::testing::Values(
        ChoiceCase{"everything", {}, false, {}, {u"notes.txt", u"docs/plan.txt", u"docs/old/plan.txt", u"docs/old/scan.png", u"src/main.cpp"}, {}},
        ChoiceCase{"a_folder_as_a_path", {u"docs/old/"}, false, {}, {u"docs/old/plan.txt", u"docs/old/scan.png"}, {}},
        ChoiceCase{"a_path_is_no_pattern", {u"*.txt"}, false, {}, {}, {u"*.txt"}},
        ChoiceCase{"a_pattern_across_folders", {u"*.txt"}, true, {}, {u"notes.txt", u"docs/plan.txt", u"docs/old/plan.txt"}, {}},
        ChoiceCase{"a_pattern_is_anchored", {u"plan.txt"}, true, {}, {}, {u"plan.txt"}},
        ChoiceCase{"a_pattern_of_a_folder_takes_all_below", {u"d?cs/o*"}, true, {}, {u"docs/old/plan.txt", u"docs/old/scan.png"}, {}},
        ChoiceCase{"a_bracket_pattern", {u"[ns]*"}, true, {}, {u"notes.txt", u"src/main.cpp"}, {}},
        ChoiceCase{"an_escaped_star_is_a_star", {u"\\*"}, true, {}, {}, {u"\\*"}},
        ChoiceCase{"every_pattern_is_told_apart", {u"*.png", u"*.pdf"}, true, {}, {u"docs/old/scan.png"}, {u"*.pdf"}},
        ChoiceCase{"an_exclusion_by_level", {}, false, {u"old"}, {u"notes.txt", u"docs/plan.txt", u"src/main.cpp"}, {}},
        ChoiceCase{"an_exclusion_by_path", {}, false, {u"docs/*.txt"}, {u"notes.txt", u"docs/old/scan.png", u"src/main.cpp"}, {}},
        // Left out before the members see it, so the member matched nothing.
        ChoiceCase{"an_exclusion_before_the_members", {u"src", u"docs"}, false, {u"*.cpp", u"*.txt"}, {u"docs/old/scan.png"}, {u"src"}},
        ChoiceCase{"an_exclusion_beside_patterns", {u"docs*"}, true, {u"*.png"}, {u"docs/plan.txt", u"docs/old/plan.txt"}, {}}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

}  // namespace
}  // namespace vorpa::tool
