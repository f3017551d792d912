/*
 * Packs dialog template fields into a fixed 24-byte buffer and unpacks them again. Both directions
 * build on 16-bit words, low byte first, with a 32-bit value as its low word and then its high
 * word. Fields carry no tags, so the writer's calls must follow the order in which
 * ReadDialogTemplate reads them.
 */
#include "platform/dialog_template.h"

#include <cassert>

namespace vorpa::platform {

CDialogTemplateWriter& CDialogTemplateWriter::Dword(std::uint32_t value) {
  Word(static_cast<std::uint16_t>(value & 0xFFFF));
  return Word(static_cast<std::uint16_t>(value >> 16));
}

CDialogTemplateWriter& CDialogTemplateWriter::Word(std::uint16_t value) {
  assert(m_nOffset + 2 <= kDialogTemplateSize);
  // Without asserts, a word that does not fit is dropped whole and the offset stays put.
  if (m_nOffset + 2 > kDialogTemplateSize) return *this;
  m_buffer.bytes[m_nOffset++] = static_cast<std::uint8_t>(value & 0xFF);
  m_buffer.bytes[m_nOffset++] = static_cast<std::uint8_t>(value >> 8);
  return *this;
}

namespace {

// Checks no bounds itself: ReadDialogTemplate first makes sure of 24 bytes, and its two Dwords and
// eight Words take exactly 2 * 4 + 8 * 2 = 24.
class CTemplateReader {
 public:
  explicit CTemplateReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
  std::uint16_t Word() {
    const std::uint16_t value =
        static_cast<std::uint16_t>(m_bytes[m_nOffset] | m_bytes[m_nOffset + 1] << 8);
    m_nOffset += 2;
    return value;
  }
  std::uint32_t Dword() {
    // Read in its own statement because C++ does not fix the order in which the operands of | are
    // evaluated.
    const std::uint32_t low = Word();
    return low | static_cast<std::uint32_t>(Word()) << 16;
  }

 private:
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_nOffset = 0;
};

}  // namespace

std::optional<DialogTemplate> ReadDialogTemplate(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kDialogTemplateSize) return std::nullopt;
  CTemplateReader reader(bytes);
  DialogTemplate t;
  t.style = reader.Dword();
  t.extendedStyle = reader.Dword();
  t.items = reader.Word();
  // Positions and sizes are signed: 0xFFFF reads as -1.
  t.x = static_cast<std::int16_t>(reader.Word());
  t.y = static_cast<std::int16_t>(reader.Word());
  t.cx = static_cast<std::int16_t>(reader.Word());
  t.cy = static_cast<std::int16_t>(reader.Word());
  t.menu = reader.Word();
  t.windowClass = reader.Word();
  t.title = reader.Word();
  // 0xFFFF would start an ordinal, anything else a string; DS_SETFONT a font.
  if (t.items != 0 || t.menu != 0 || t.windowClass != 0 || t.title != 0 || (t.style & kDsSetFont)) {
    return std::nullopt;
  }
  return t;
}

}  // namespace vorpa::platform
