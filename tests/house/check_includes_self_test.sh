#!/usr/bin/env bash
# The include check against bad_rooms/, a tree with one bad include of each
# kind beside includes that are allowed: it must fail and name exactly these.
set -euo pipefail
cd "$(dirname "$0")"
expected=$(
  cat <<'EOF'
bad_rooms/cli/streams.cpp:6: cli may not include <fstream>: streams, stdio and time belong to the platform
bad_rooms/cli/streams.cpp:13: cli may not use steady_clock: clocks belong to the platform
bad_rooms/codec/engine/reaches_up.cpp:4: engine may not include <ctime>: streams, stdio and time belong to the platform
bad_rooms/codec/engine/reaches_up.cpp:7: engine may not include "interface/operations.h"
bad_rooms/codec/reaches_up.cpp:2: codec may not include "progress/progress_dlg.h"
bad_rooms/interface/engine.cpp:3: interface may not include "codec/engine/worker_pool.h": it is engine's, included as "engine/..."
bad_rooms/interface/engine.cpp:4: interface may not include "engine/worker_pool.h"
bad_rooms/interface/public_header.cpp:2: interface may not include "cli/commands.h"
bad_rooms/notify/os_headers.cpp:3: notify may not include <unistd.h>: only standard C++ headers outside platform
bad_rooms/notify/os_headers.cpp:4: notify may not include <pthread.h>: only standard C++ headers outside platform
bad_rooms/package/sideways.h:4: package may not include <bzlib.h>: only standard C++ headers outside platform
bad_rooms/package/sideways.h:6: package may not include "codec/bzip2_codec.h"
bad_rooms/package/sideways.h:7: package may not include "vorpa.h"
bad_rooms/platform/posix/backend.cpp:4: platform may not include "notify/registry.h"
bad_rooms/progress/backend.cpp:4: progress may not include "platform/posix/x11_display.h": the backends belong to the platform
bad_rooms/tools/unknown.cpp:2: "tools" is no room of cmake/Rooms.cmake
EOF
)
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
