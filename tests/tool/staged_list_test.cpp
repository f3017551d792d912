// The restore's list of staged files: every entry back once, in the order
// staged, whether it stayed in memory or went to the unnamed file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/staged_list.h"

namespace vorpa::test {
namespace {

using tool::CStagedList;
using tool::EntryFate;

CStagedList::Entry EntryNumber(std::uint64_t n) {
  const std::u16string digits = [n] {
    std::u16string text;
    for (char c : std::to_string(n)) text += static_cast<char16_t>(c);
    return text;
  }();
  return {u"folder\\f" + digits,
          {n % 3 == 0 ? u"" : u"/t/folder/.vorpa-" + digits + u".tmp"},
          n * 7,
          n % 5 == 0 ? EntryFate::kKeptImage : EntryFate::kWrite};
}

TEST(StagedListTest, GivesEveryEntryBackOnceInOrderFromMemoryAndFromTheUnnamedFile) {
  // A few, and enough to spill past the memory held (about 4 MiB of entries).
  for (const std::uint64_t count : {0ULL, 3ULL, 60'000ULL}) {
    SCOPED_TRACE(count);
    CStagedList list;
    for (std::uint64_t n = 0; n < count; ++n) list.Push(EntryNumber(n));
    EXPECT_EQ(list.Size(), count);
    std::uint64_t next = 0;
    list.Drain([&](CStagedList::Entry& entry) {
      const CStagedList::Entry expected = EntryNumber(next++);
      EXPECT_EQ(entry.strRelative, expected.strRelative);
      EXPECT_EQ(entry.file.strTemporaryPath, expected.file.strTemporaryPath);
      EXPECT_EQ(entry.nSize, expected.nSize);
      EXPECT_EQ(entry.fate, expected.fate);
    });
    EXPECT_EQ(next, count);
    EXPECT_TRUE(list.IsEmpty());
    list.Drain([](CStagedList::Entry&) { ADD_FAILURE() << "drained twice"; });
  }
}

}  // namespace
}  // namespace vorpa::test
