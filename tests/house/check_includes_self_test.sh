#!/usr/bin/env bash
# The include check against bad_rooms/, a tree with one bad include of each
# kind beside includes that are allowed: it must fail and name exactly these.
set -euo pipefail
cd "$(dirname "$0")"
expected='bad_rooms/cli/engine_spelling.cpp:2: cli may not include "codec/engine/parallel_compressor.h": the engine room is included as "engine/..."
bad_rooms/codec/engine/reaches_up.cpp:7: engine may not include "tool/engine_file.h"
bad_rooms/codec/reaches_up.cpp:2: codec may not include "progress/progress_dlg.h"
bad_rooms/codec/sees_the_engine.cpp:2: codec may not include "engine/parallel_compressor.h"
bad_rooms/interface/public_header.cpp:2: interface may not include "cli/commands.h"
bad_rooms/notify/os_headers.cpp:3: notify may not include <unistd.h>: only standard C++ headers outside platform
bad_rooms/notify/os_headers.cpp:4: notify may not include <pthread.h>: only standard C++ headers outside platform
bad_rooms/package/sideways.h:4: package may not include <bzlib.h>: only standard C++ headers outside platform
bad_rooms/package/sideways.h:6: package may not include "codec/bzip2_codec.h"
bad_rooms/package/sideways.h:7: package may not include "vorpa.h"
bad_rooms/platform/posix/backend.cpp:4: platform may not include "notify/registry.h"
bad_rooms/progress/backend.cpp:4: progress may not include "platform/posix/x11_display.h": the backends belong to the platform
bad_rooms/tools/unknown.cpp:2: "tools" is no room of the table in tests/house/check_includes.sh'
status=0
actual=$(bash check_includes.sh bad_rooms) || status=$?
if [ "$status" -ne 1 ]; then
  echo "check_includes.sh exited $status on bad_rooms/, expected 1" >&2
  exit 1
fi
if [ "$actual" != "$expected" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
