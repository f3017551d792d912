/*
 * Sorts a bzip2 result code by range into constant German text: progress codes give nothing,
 * library errors pick a table entry, and everything else shares one fallback.
 */
#include "codec/codec_texts.h"

#include <array>

namespace vorpa::codec_texts {
namespace {

// Indexed by -code, for the library's error codes -1 to -9.
constexpr std::array<std::u16string_view, 10> kLibraryErrors = {
    u"",
    u"Fehler beim Aufruf der Bibliothek ... ungültiger Aufruf von Funktionen.",
    u"Fehler beim Aufruf der Bibliothek ... ungültiger Parameterwert",
    u"Fehler beim Reservieren von Speicher.",
    u"Fehler beim Schreiben/Lesen von Daten. Bitte überprüfen Sie die Quelldatei.",
    u"Die Quelldatei ist keine gültige BZIP2 Datei.",
    u"Während des Schreibens/Lesen der Quell-/Zieldatei ist ein Fehler aufgetreten.",
    u"Unerwartetes Dateiende in der Quelldatei.",
    u"",  // BZ_OUTBUFF_FULL: no box
    u"Fehler beim Zugriff auf die Bibliothek ... Systemkonflikt.",
};

constexpr std::u16string_view kUnknown = u"Ein unbekannter Fehler ist aufgetreten.";

}  // namespace

std::u16string_view ErrorTextFor(std::int32_t code) {
  if (code >= 0 && code <= 4) return {};  // BZ_OK .. BZ_STREAM_END
  // The range test keeps the index between 1 and 9: -5 picks entry 5, the text for an invalid
  // bzip2 file, while -10 and 5 both fall through to the unknown error.
  if (code < 0 && code >= -9) return kLibraryErrors[static_cast<std::size_t>(-code)];
  return kUnknown;
}

}  // namespace vorpa::codec_texts
