// Text for people on standard output and standard error (the tool's words,
// its progress line): written at once, the line ends as the C runtime's
// text streams write them. A stream that takes no more loses the text and
// nothing fails: words are no data (data goes through standard_output.h).
#pragma once

#include <string_view>

namespace vorpa::platform {

void WriteStandardOutputText(std::string_view text);
void WriteStandardErrorText(std::string_view text);

// The process's last words on standard error, as it ends from another
// thread: text that any thread writes afterwards is dropped, so a progress
// line drawn meanwhile cannot follow them.
void WriteLastStandardErrorText(std::string_view text);

}  // namespace vorpa::platform
