// The codec's German texts. They are constants of the module: notifications
// carry their addresses, which stay valid after the send has returned.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorpa::codec_texts {

inline constexpr char16_t kSourceNotOpened[] = u"Die Quelldatei konnte nicht geöffnet werden ...";
inline constexpr char16_t kTargetNotOpened[] = u"Die Zieldatei konnte nicht geöffnet werden ...";
inline constexpr char16_t kCompressFailed[] = u"Fehler beim Komprimieren der Quelldatei ...";
inline constexpr char16_t kFinishFailed[] =
    u"Fehler beim abschließenden Schreiben der Zieldatei ...";
inline constexpr char16_t kCompressed[] = u"Die Datei wurde erfolgreich komprimiert ...";
inline constexpr char16_t kStartFailed[] = u"Fehler beim Starten der Dekomprimierung ...";
inline constexpr char16_t kDecompressFailed[] = u"Fehler während der Dekomprimierung ...";

inline constexpr char16_t kErrorBoxTitle[] = u"Fehler ...";

// The message box text for a bzip2 result code; empty where none is shown.
std::u16string_view ErrorTextFor(std::int32_t code);

}  // namespace vorpa::codec_texts
