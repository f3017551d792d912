// What a progress display says for each notification, shared by the window
// and the tool's terminal line so both read the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace vorpa::progress_texts {

inline constexpr char16_t kCaption[] = u"Backup / Restore";
inline constexpr char16_t kPacking[] = u"Datei wird gepackt ...";
inline constexpr char16_t kPacked[] = u"Datei wurde gepackt.";
inline constexpr char16_t kUnpacking[] = u"Datei wird entpackt ...";
inline constexpr char16_t kUnpacked[] = u"Datei wurde entpackt.";
inline constexpr char16_t kFilePrefix[] = u"Die Datei ";
inline constexpr char16_t kAddedSuffix[] = u" wurde hinzugefügt.";
inline constexpr char16_t kExtractedSuffix[] = u" wurde extrahiert.";
inline constexpr char16_t kPackError[] = u"Fehler beim Packen der Datei.";
inline constexpr char16_t kUnpackError[] = u"Fehler beim Entpacken der Datei.";

// done / total x 100 in double precision, division first, truncated toward
// zero: 29 of 100 gives 28. 0 for a total of 0; nullopt when the truncated
// value lies outside 0..100.
std::optional<int> PercentOf(std::uint32_t total, std::int32_t done);

// "Die Datei " + the text after the last backslash of `path` + `suffix`.
std::u16string FileText(const char16_t* path, std::u16string_view suffix);

// The text a WM_BZ_ERROR carries: the codec's own text at its address, or
// the generic pack/unpack texts for the codes 1 and 2; empty for null.
std::u16string ErrorText(platform::WParam wParam);

}  // namespace vorpa::progress_texts
