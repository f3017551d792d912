/*
 * Turns a LogFont into a fontconfig pattern, opens the nearest match with Xft and shares it among
 * equal requests by counting users. Release only lowers the count; unused fonts are closed when a
 * new one is opened into a full cache, or with the cache itself, while the display must still be
 * open.
 */
#include "platform/posix/x11_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/text.h"

namespace vorpa::platform::x11 {
namespace {

constexpr double kDefaultPixelSize = 12.0;
constexpr std::uint8_t kNonAntialiasedQuality = 3;

// GDI's height < 0 is the em size in pixels; a cell height (> 0) is taken as
// the em size too, which is close enough for the fonts we use.
double PixelSizeOf(const LogFont& font) {
  // -16 and 16 both give 16 pixels.
  return font.height == 0 ? kDefaultPixelSize : std::abs(static_cast<double>(font.height));
}

FcPattern* PatternOf(const LogFont& font) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  std::string face = Utf16ToUtf8Lossy(font.faceName);
  if (face.empty()) face = "sans-serif";
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, PixelSizeOf(font));
  // 0 asks for the normal weight; others are held within 1 to 1000, so 1200 becomes 1000, and then
  // converted to fontconfig's own scale.
  const int weight = font.weight == 0 ? kFwNormal : std::clamp(font.weight, 1, 1000);
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, font.bItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_ANTIALIAS, font.quality != kNonAntialiasedQuality);
  return pattern;
}

}  // namespace

CFontCache::~CFontCache() {
  for (const auto& entry : m_entries) XftFontClose(m_pDisplay, entry.font);
}

XftFont* CFontCache::Acquire(const LogFont& font) {
  auto found = std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry& e) { return e.key == font; });
  if (found != m_entries.end()) {
    ++found->nUsers;
    return found->font;
  }
  // Opened before anything is closed, so a failure leaves the cache as it was.
  XftFont* opened = Open(font);
  if (!opened) return nullptr;
  CloseUnusedBeyondLimit();
  m_entries.push_back({font, opened, 1});
  return opened;
}

void CFontCache::Release(XftFont* font) {
  for (auto& entry : m_entries) {
    if (entry.font == font && entry.nUsers > 0) --entry.nUsers;
  }
}

XftFont* CFontCache::Open(const LogFont& font) const {
  FcPattern* pattern = PatternOf(font);
  if (!pattern) return nullptr;
  XftResult result;
  FcPattern* match = XftFontMatch(m_pDisplay, m_nScreen, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  XftFont* opened = XftFontOpenPattern(m_pDisplay, match);  // owns `match` now
  // Xft takes over `match` only on success.
  if (!opened) FcPatternDestroy(match);
  return opened;
}

// Fonts in use stay, so the cache may grow past the limit. With 8 entries, 3 of them in use, 5 are
// closed.
void CFontCache::CloseUnusedBeyondLimit() {
  if (m_entries.size() < kKeptFonts) return;
  std::erase_if(m_entries, [this](const Entry& e) {
    if (e.nUsers > 0) return false;
    XftFontClose(m_pDisplay, e.font);
    return true;
  });
}

}  // namespace vorpa::platform::x11
