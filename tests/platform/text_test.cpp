// Trimming and the UTF-8 <-> UTF-16 conversion at the OS boundary.
#include <gtest/gtest.h>

#include "platform/text.h"

namespace vorpa::platform {
namespace {

// Checks Trim from a table of inputs, then the conversions between UTF-8 and UTF-16. The strict
// conversions return an empty optional for malformed text, while the lossy one puts a replacement
// character in its place.
struct TrimCase {
  const char* label;
  std::u16string input;
  std::u16string trimmed;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

// Some characters that look blank are kept: no-break space, next line and zero-width space stay,
// while the ideographic space goes.
TEST_P(TrimTest, RemovesWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(Trim(GetParam().input), GetParam().trimmed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, TrimTest,
    ::testing::Values(
        TrimCase{"empty", u"", u""},
        TrimCase{"blanks", u"   ", u""},
        TrimCase{"ascii_controls", u"\t\n\v\f\r x \t\n\v\f\r", u"x"},
        TrimCase{"ideographic_space", u"\u3000a b\u3000", u"a b"},
        TrimCase{"unicode_spaces", u"\u1680\u2000\u200A\u2028\u2029\u202F\u205Fa", u"a"},
        TrimCase{"no_break_space_kept", u"\u00A0a\u00A0", u"\u00A0a\u00A0"},
        TrimCase{"next_line_kept", u"\u0085a\u0085", u"\u0085a\u0085"},
        TrimCase{"zero_width_space_kept", u"\u200Ba", u"\u200Ba"},
        TrimCase{"inner_kept", u" a  b ", u"a  b"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });
// clang-format on

TEST(TextTest, ConversionsRoundTripAcrossPlanes) {
  // U+1F600 lies outside the first plane: a surrogate pair in UTF-16, four bytes in UTF-8. The
  // backslash must pass unchanged, as conversion does not touch separators.
  const std::u16string wide = u"Grüße 日本 \U0001F600 a\\b";
  const auto utf8 = Utf16ToUtf8(wide);
  ASSERT_TRUE(utf8);
  EXPECT_EQ(*utf8, "Grüße 日本 \xF0\x9F\x98\x80 a\\b");
  EXPECT_EQ(Utf8ToUtf16(*utf8), wide);
}

TEST(TextTest, StrictConversionsRefuseWhatWouldNameAnotherFile) {
  EXPECT_FALSE(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"));
  EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))));
  // Decoded loosely, these two bytes would give 0x2F, a separator the text never plainly held.
  EXPECT_FALSE(Utf8ToUtf16("\xC0\xAF"));      // overlong '/'
  EXPECT_FALSE(Utf8ToUtf16("\xED\xA0\x80"));  // an encoded surrogate
  EXPECT_FALSE(Utf8ToUtf16("abc\xE2\x82"));   // cut sequence
  EXPECT_EQ(Utf8ToUtf16Lossy("a\xFF"), u"a\uFFFD");
}

}  // namespace
}  // namespace vorpa::platform
