// Reaches up, to a room above it.
#include "progress/progress_dlg.h"
