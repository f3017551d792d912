// Sideways to a room of its own level, and bzlib.h outside the codec.
#pragma once

#include <bzlib.h>

#include "codec/bzip2_codec.h"
#include "vorpa.h"
