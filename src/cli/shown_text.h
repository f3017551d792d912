// How the tool shows a path or a word it was given in a message: as UTF-8,
// the platform's separators, and every control character as "?", so that a
// name (from a foreign package, a local file or the command line) can
// neither steer the terminal nor break a line. Every path and option text
// the tool prints goes through Visible.
#pragma once

#include <string>
#include <string_view>

namespace vorpa::cli {

// `text` as UTF-8 with every control character shown as "?".
std::string Visible(std::u16string_view text);
// The same for UTF-8 text (an operand, an option); invalid bytes as U+FFFD.
std::string Visible(std::string_view utf8);

// A path the library or the pipelines made, as people read it: the
// platform's separators, Visible.
std::string Shown(std::u16string_view path);

// "vorpa: PATH: WHAT\n", `path` made Visible: the one shape of every
// message that names a path (WHAT is "what failed: REASON", or a warning).
std::string MessageLine(std::string_view path, std::string_view what);
std::string MessageLine(std::u16string_view path, std::string_view what);

}  // namespace vorpa::cli
