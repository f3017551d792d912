// The in-memory template the progress window is made from.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/dialog_template.h"
#include "progress/progress_dlg.h"

namespace vorpa {
namespace {

TEST(ProgressTemplate, IsTheTwentyFourBytesOfAHiddenPopUpWithCaption) {
  const std::array<std::uint8_t, 24> expected = {
      0x05, 0x00, 0xC0, 0x80,  // style 0x80C00005
      0x00, 0x00, 0x00, 0x00,  // extended style
      0x00, 0x00,              // no items
      0x00, 0x00, 0x00, 0x00,  // x, y
      0x01, 0x00, 0x01, 0x00,  // 1 x 1 dialog units
      0x00, 0x00,              // no menu
      0x00, 0x00,              // the standard dialog class
      0x00, 0x00,              // empty title
  };
  const auto buffer = CProgressDlg::BuildTemplate();
  EXPECT_EQ(buffer.bytes, expected);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.bytes.data()) % 4, 0u);
}

TEST(ProgressTemplate, ReadsBackAsWritten) {
  const auto buffer = CProgressDlg::BuildTemplate();
  const auto read = platform::ReadDialogTemplate(buffer.bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->style, 0x80C00005u);
  EXPECT_EQ(read->cx, 1);
  EXPECT_EQ(read->cy, 1);
  EXPECT_EQ(read->title, 0);
}

TEST(ProgressTemplate, ReaderRefusesWhatNoBackendBuilds) {
  auto withWord = [](std::size_t offset, std::uint16_t value) {
    auto buffer = CProgressDlg::BuildTemplate();
    buffer.bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    buffer.bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    return buffer;
  };
  EXPECT_FALSE(platform::ReadDialogTemplate(withWord(8, 1).bytes));        // an item
  EXPECT_FALSE(platform::ReadDialogTemplate(withWord(18, 0xFFFF).bytes));  // a menu
  EXPECT_FALSE(platform::ReadDialogTemplate(withWord(22, u'T').bytes));    // a title string
  EXPECT_FALSE(platform::ReadDialogTemplate(withWord(0, 0x0045).bytes));   // DS_SETFONT
  const auto buffer = CProgressDlg::BuildTemplate();
  EXPECT_FALSE(platform::ReadDialogTemplate(std::span(buffer.bytes).first(23)));
}

}  // namespace
}  // namespace vorpa
