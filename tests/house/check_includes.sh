#!/usr/bin/env bash
# Scans every #include of the sources below ROOT (default: src/ of this
# repository) and names, as FILE:LINE: reason, each one that breaks the rooms
# of cmake/Rooms.cmake: a room's header included against the direction, or by
# another room's name; a backend header of the platform included from
# outside it; an OS or third-party header the list does not give the room;
# the streams, stdio and time of <fstream>, <iostream>, <cstdio> and <ctime>,
# or a clock of <chrono>, outside the platform. Exits 1 when it names any.
# Plain POSIX awk (Debian's is mawk); CMAKE names the cmake that prints the
# list (default: cmake).
# Usage: check_includes.sh [ROOT]
set -euo pipefail
here=$(dirname "$0")
root=${1:-"$here/../../src"}
root=${root%/}
rooms=$("${CMAKE:-cmake}" -P "$here/../../cmake/Rooms.cmake")

find "$root" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  ROOMS="$rooms" xargs -0 -r awk -v root="$root/" '
BEGIN {
  # NAME FOLDER MAY-USE INCLUDES, as cmake/Rooms.cmake prints them.
  count = split(ENVIRON["ROOMS"], lines, "\n")
  for (i = 1; i <= count; ++i) {
    if (split(lines[i], field, " ") != 4) continue
    folder[field[1]] = field[2]
    may_use[field[1]] = " " field[1] " " (field[3] == "-" ? "" : field[3]) " "
    gsub(",", " ", may_use[field[1]])
    includes[field[1]] = " " (field[4] == "-" ? "" : field[4]) " "
    gsub(",", " ", includes[field[1]])
  }
  # The standard headers a room may include. The streams, stdio and time
  # (<fstream>, <iostream>, <cstdio>, <ctime>) are left out: they reach the
  # system past the platform layer, which alone has them.
  standard = "algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv " \
    "cfloat charconv chrono cinttypes climits clocale cmath codecvt compare complex concepts " \
    "condition_variable coroutine csetjmp csignal cstdarg cstddef cstdint cstdlib " \
    "cstring cuchar cwchar cwctype deque exception execution filesystem format " \
    "forward_list functional future initializer_list iomanip ios iosfwd " \
    "istream iterator latch limits list locale map memory memory_resource mutex new numbers " \
    "numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set " \
    "shared_mutex source_location span sstream stack stdexcept stop_token streambuf string " \
    "string_view syncstream system_error thread tuple type_traits typeindex typeinfo " \
    "unordered_map unordered_set utility valarray variant vector version"
  count = split(standard, names)
  for (i = 1; i <= count; ++i) is_standard[names[i]] = 1
  count = split("fstream iostream cstdio ctime", names)
  for (i = 1; i <= count; ++i) is_platform_only[names[i]] = 1
  failed = 0
}

function refuse(reason) {
  printf "%s:%d: %s\n", FILENAME, FNR, reason
  failed = 1
}

function first_level(path) {
  return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : path
}

# The room whose folder holds `path` (below src/): the one with the longest
# folder that is a prefix, so a room inside another is its own.
function room_of(path,    name, best) {
  best = ""
  for (name in folder) {
    if (index(path, folder[name] "/") == 1 &&
        (best == "" || length(folder[name]) > length(folder[best]))) best = name
  }
  return best
}

FNR == 1 {
  relative = substr(FILENAME, length(root) + 1)
  room = room_of(relative)
  known = room != ""
  if (!known) room = first_level(relative)
  is_os = known && includes[room] == " * "
}

# A clock of <chrono> (the header also has durations, which any room may use).
!is_os && !/^[ \t]*#/ {
  code = $0
  sub(/\/\/.*/, "", code)
  if (match(code, /(^|[^A-Za-z0-9_])(system|steady|high_resolution|file|utc|tai|gps)_clock([^A-Za-z0-9_]|$)/)) {
    clock = substr(code, RSTART, RLENGTH)
    gsub(/[^a-z_]/, "", clock)
    refuse(room " may not use " clock ": clocks belong to the platform")
  }
}

!/^[ \t]*#[ \t]*include/ { next }

{
  line = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
  if (!known) {
    refuse("\"" room "\" is no room of cmake/Rooms.cmake")
    next
  }
  if (substr(line, 1, 1) == "<") {
    header = substr(line, 2, index(line, ">") - 2)
    if (is_os || index(includes[room], " " header " ")) next
    if (header in is_platform_only) {
      refuse(room " may not include <" header ">: streams, stdio and time belong to the platform")
    } else if (!(header in is_standard)) {
      refuse(room " may not include <" header ">: only standard C++ headers outside platform")
    }
    next
  }
  header = substr(line, 2)
  header = substr(header, 1, index(header, "\"") - 1)
  named = first_level(header)
  if (!(named in folder) || !index(header, "/")) {
    if (!index(includes[room], " " header " ")) refuse(room " may not include \"" header "\"")
    next
  }
  owner = room_of(folder[named] substr(header, length(named) + 1))
  if (owner != named) {
    refuse(room " may not include \"" header "\": it is " owner "'"'"'s, included as \"" owner "/...\"")
  } else if (!index(may_use[room], " " owner " ")) {
    refuse(room " may not include \"" header "\"")
  } else if (!is_os && header ~ /^platform\/(posix|win32)\//) {
    refuse(room " may not include \"" header "\": the backends belong to the platform")
  }
}

END { exit failed }
' || exit 1
