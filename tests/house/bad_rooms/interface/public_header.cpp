// The public header, and the tool that lies above.
#include "cli/commands.h"
#include "vorpa.h"
