// The in-memory dialog template (DLGTEMPLATE layout, little-endian, no
// items): written field by field by a dialog, read by the backend that
// creates the window from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorpa::platform {

constexpr std::uint32_t kWsPopup = 0x80000000;
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kWsCaption = 0x00C00000;  // border and dialog frame
constexpr std::uint32_t kWsSysMenu = 0x00080000;
constexpr std::uint32_t kDs3dLook = 0x0004;
constexpr std::uint32_t kDsAbsAlign = 0x0001;
constexpr std::uint32_t kDsSetFont = 0x0040;

// The header with ordinal-or-empty menu, class and title: 24 bytes, and
// DWORD-aligned as the Win32 call requires.
constexpr std::size_t kDialogTemplateSize = 24;
struct alignas(4) DialogTemplateBuffer {
  std::array<std::uint8_t, kDialogTemplateSize> bytes{};
};

struct DialogTemplate {
  std::uint32_t style = 0;
  std::uint32_t extendedStyle = 0;
  std::uint16_t items = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t cx = 0;  // dialog units
  std::int16_t cy = 0;
  std::uint16_t menu = 0;         // 0: none
  std::uint16_t windowClass = 0;  // 0: the standard dialog class
  std::uint16_t title = 0;        // 0: empty
  bool operator==(const DialogTemplate&) const = default;
};

// Appends little-endian fields to a template buffer.
class CDialogTemplateWriter {
 public:
  explicit CDialogTemplateWriter(DialogTemplateBuffer& buffer) : m_buffer(buffer) {}
  CDialogTemplateWriter& Dword(std::uint32_t value);
  CDialogTemplateWriter& Word(std::uint16_t value);
  // Bytes written so far.
  std::size_t Size() const { return m_nOffset; }

 private:
  DialogTemplateBuffer& m_buffer;
  std::size_t m_nOffset = 0;
};

// The header of a template with no menu, class or title strings and no
// items; nullopt for anything else (this backend builds no controls).
std::optional<DialogTemplate> ReadDialogTemplate(std::span<const std::uint8_t> bytes);

}  // namespace vorpa::platform
