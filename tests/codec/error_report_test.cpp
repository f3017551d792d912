// The error report: the text by bzip2 result code, shown in a box only when
// the codec has an owner window, always just before WM_BZ_ERROR.
#include <gtest/gtest.h>

#include "codec_fixture.h"
#include "notify/registry.h"
#include "platform/system.h"

namespace vorpa::test {
namespace {

// Records message boxes instead of showing them and checks their text, title, style, owner and
// place in time. ErrorReportTest installs the recorder, which adds each box to `boxes` and a mark
// to `journal`; CJournalListener marks WM_BZ_ERROR in the same journal, so one list gives the
// order of both. The table test calls ReportError directly, while later tests get there through
// damaged, truncated or missing files.
struct Box {
  platform::WindowHandle owner;
  std::u16string text;
  std::u16string title;
  std::uint32_t style;
};

class ErrorReportTest : public CodecTest {
 protected:
  // The lambda holds `this` and touches the vectors only when a box is raised, so it may be set up
  // before they are constructed.
  platform::CScopedSystemSeams seams{
      {.beep = {},
       .pause = {},
       .messageBox = [this](platform::WindowHandle owner, const std::u16string& text,
                            const std::u16string& title, std::uint32_t style) {
         boxes.push_back({owner, text, title, style});
         journal.push_back("box");
       }}};
  std::vector<Box> boxes;
  std::vector<std::string> journal;
};

struct TextCase {
  std::int32_t code;
  const char16_t* text;  // null: no box
};
// Printed as its code: raw bytes would put padding and an address into the
// name CTest gives the case.
void PrintTo(const TextCase& c, std::ostream* out) { *out << "code " << c.code; }

class ErrorTextTest : public ErrorReportTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ErrorTextTest, ShowsTheTextForTheCode) {
  CBZip2Codec codec(listener.GetSafeHwnd());
  codec.ReportError(GetParam().code);
  if (!GetParam().text) {
    EXPECT_TRUE(boxes.empty());
    return;
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, GetParam().text);
  EXPECT_EQ(boxes[0].title, u"Fehler ...");
  EXPECT_EQ(boxes[0].style, 16u);
  EXPECT_EQ(boxes[0].owner, listener.GetSafeHwnd());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorTextTest,
    ::testing::Values(
        TextCase{-1, u"Fehler beim Aufruf der Bibliothek ... ungültiger Aufruf von Funktionen."},
        TextCase{-2, u"Fehler beim Aufruf der Bibliothek ... ungültiger Parameterwert"},
        TextCase{-3, u"Fehler beim Reservieren von Speicher."},
        TextCase{-4, u"Fehler beim Schreiben/Lesen von Daten. Bitte überprüfen Sie die Quelldatei."},
        TextCase{-5, u"Die Quelldatei ist keine gültige BZIP2 Datei."},
        TextCase{-6,
                 u"Während des Schreibens/Lesen der Quell-/Zieldatei ist ein Fehler aufgetreten."},
        TextCase{-7, u"Unerwartetes Dateiende in der Quelldatei."},
        TextCase{-8, nullptr},
        TextCase{-9, u"Fehler beim Zugriff auf die Bibliothek ... Systemkonflikt."},
        TextCase{0, nullptr}, TextCase{1, nullptr}, TextCase{2, nullptr}, TextCase{3, nullptr},
        TextCase{4, nullptr},
        TextCase{-10, u"Ein unbekannter Fehler ist aufgetreten."},
        TextCase{5, u"Ein unbekannter Fehler ist aufgetreten."}),
    [](const auto& param_info) {
      // Test names may not contain a minus sign, so -4 becomes minus4 and 5 stays 5.
      const auto code = param_info.param.code;
      return (code < 0 ? "minus" : "") + std::to_string(code < 0 ? -code : code);
    });
// clang-format on

TEST_F(ErrorReportTest, WithoutOwnerNothingIsShown) {
  CBZip2Codec codec;
  // Code -4 has a text in the table above, so only the missing owner can be the reason for no box.
  codec.ReportError(-4);
  EXPECT_TRUE(boxes.empty());
}

// WindowProc does not look at the message number; it relies on being registered for WM_BZ_ERROR
// alone. The journal is held by reference and must outlive the listener.
class CJournalListener : public platform::CWindow {
 public:
  explicit CJournalListener(std::vector<std::string>& journal) : m_journal(journal) {
    CreateMessageWindow();
    NotifyRegister(this, WM_BZ_ERROR);
  }
  // Runs before the base class destructor, so the registry drops the window while it still exists.
  ~CJournalListener() override { NotifyUnregister(this); }

 protected:
  platform::LResult WindowProc(std::uint32_t, platform::WParam, platform::LParam) override {
    m_journal.push_back("WM_BZ_ERROR");
    return 0;
  }

 private:
  std::vector<std::string>& m_journal;
};

TEST_F(ErrorReportTest, DamagedStreamShowsTheBoxBeforeTheNotification) {
  std::string damaged = CompressInMemory(SampleText(100'000));
  // Flips four bits of one byte in the middle: the header stays valid and decoding starts, then
  // fails on the data with the text of code -4.
  damaged[damaged.size() / 2] ^= 0x55;
  WriteBytes(Native("d.bz2"), damaged);

  CJournalListener order(journal);
  CBZip2Codec codec(listener.GetSafeHwnd());
  EXPECT_FALSE(codec.Decompress(Path("d.bz2"), std::nullopt));
  EXPECT_EQ(journal, (std::vector<std::string>{"box", "WM_BZ_ERROR"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            u"Fehler beim Schreiben/Lesen von Daten. Bitte überprüfen Sie die Quelldatei.");
}

TEST_F(ErrorReportTest, TruncationIsReportedAsAnUnexpectedEnd) {
  const std::string compressed = CompressInMemory(SampleText(100'000));
  // A bzip2 stream closes with a 48-bit end mark and a 32-bit checksum, 10 bytes together. The cut
  // takes away this ending and leaves the block data whole, so the input runs out without a data
  // error.
  WriteBytes(Native("t.bz2"), compressed.substr(0, compressed.size() - 10));
  CBZip2Codec codec(listener.GetSafeHwnd());
  EXPECT_FALSE(codec.Decompress(Path("t.bz2"), std::nullopt));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Unerwartetes Dateiende in der Quelldatei.");
}

TEST_F(ErrorReportTest, FilesThatDoNotOpenGetNoReport) {
  CBZip2Codec codec(listener.GetSafeHwnd());
  EXPECT_FALSE(codec.Decompress(Path("missing.bz2"), std::nullopt));
  EXPECT_FALSE(codec.Compress(Path("missing"), std::nullopt, 9));
  EXPECT_TRUE(boxes.empty());
  // Both failures were still notified, so the absent boxes do not come from calls that went
  // unreported.
  EXPECT_EQ(ErrorTexts().size(), 2u);
}

}  // namespace
}  // namespace vorpa::test
