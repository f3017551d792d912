#!/usr/bin/env bash
# Scans every #include of the sources below ROOT (default: src/ of this
# repository) and names, as FILE:LINE: reason, each one that breaks the rooms:
# a room's header included against the direction, a backend header of the
# platform included from outside it, or an OS or third-party header outside
# src/platform. Exits 1 when it names any. Plain POSIX awk (Debian's is mawk).
# Usage: check_includes.sh [ROOT]
set -euo pipefail
root=${1:-"$(dirname "$0")/../../src"}
root=${root%/}

find "$root" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 -r awk -v root="$root/" '
BEGIN {
  # What each room may include; a room missing here is refused until it is
  # given its place. vorpa.h is the public header of the exports.
  rooms["platform"] = "platform"
  rooms["notify"] = "notify platform"
  rooms["codec"] = "codec notify platform"
  rooms["engine"] = "engine codec notify platform"
  rooms["package"] = "package notify platform"
  rooms["progress"] = "progress notify platform"
  rooms["interface"] = "interface progress codec package notify platform vorpa.h"
  rooms["tool"] = "tool engine interface progress codec package notify platform vorpa.h"
  rooms["cli"] = "cli tool engine interface progress codec package notify platform vorpa.h"
  # A room whose folder lies inside the folder of another; its headers are
  # included through its own root, as "engine/...".
  nested["codec/engine"] = "engine"
  # Outside the platform only these, bzlib.h in the codec and the engine, and
  # CLI11 in the cli.
  standard = "algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv " \
    "cfloat charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts " \
    "condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib " \
    "cstring ctime cuchar cwchar cwctype deque exception execution filesystem format " \
    "forward_list fstream functional future initializer_list iomanip ios iosfwd iostream " \
    "istream iterator latch limits list locale map memory memory_resource mutex new numbers " \
    "numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set " \
    "shared_mutex source_location span sstream stack stdexcept stop_token streambuf string " \
    "string_view syncstream system_error thread tuple type_traits typeindex typeinfo " \
    "unordered_map unordered_set utility valarray variant vector version"
  count = split(standard, names)
  for (i = 1; i <= count; ++i) is_standard[names[i]] = 1
  failed = 0
}

function refuse(reason) {
  printf "%s:%d: %s\n", FILENAME, FNR, reason
  failed = 1
}

function first_level(path) {
  return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : path
}

# The nested room whose folder holds `path`, or "".
function nested_room(path,    folder) {
  for (folder in nested) {
    if (index(path, folder "/") == 1) return nested[folder]
  }
  return ""
}

FNR == 1 {
  room = nested_room(substr(FILENAME, length(root) + 1))
  if (room == "") room = first_level(substr(FILENAME, length(root) + 1))
  known = room in rooms
  allowed = known ? " " rooms[room] " " : ""
}

!/^[ \t]*#[ \t]*include/ { next }

{
  line = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
  if (!known) {
    refuse("\"" room "\" is no room of the table in tests/house/check_includes.sh")
    next
  }
  if (substr(line, 1, 1) == "<") {
    header = substr(line, 2, index(line, ">") - 2)
    if (room == "platform" || header in is_standard) next
    if ((room == "codec" || room == "engine") && header == "bzlib.h") next
    if (room == "cli" && header == "CLI/CLI.hpp") next
    refuse(room " may not include <" header ">: only standard C++ headers outside platform")
    next
  }
  header = substr(line, 2)
  header = substr(header, 1, index(header, "\"") - 1)
  inner = nested_room(header)
  if (inner != "") {
    refuse(room " may not include \"" header "\": the " inner " room is included as \"" inner "/...\"")
  } else if (!index(allowed, " " first_level(header) " ")) {
    refuse(room " may not include \"" header "\"")
  } else if (room != "platform" && header ~ /^platform\/(posix|win32)\//) {
    refuse(room " may not include \"" header "\": the backends belong to the platform")
  }
}

END { exit failed }
' || exit 1
