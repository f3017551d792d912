// What the tool needs to know of the terminal its standard error goes to.
#pragma once

namespace vorpa::platform {

bool IsStandardErrorTerminal();
bool IsStandardInputTerminal();
// The terminal's width in columns; 80 when it does not say.
int StandardErrorColumns();

}  // namespace vorpa::platform
