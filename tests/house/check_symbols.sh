#!/usr/bin/env bash
# Reads the global symbols of the room libraries given (libvorpa_ROOM.a, as
# the build makes them) and names, as LIBRARY[MEMBER]: reason, each symbol
# that a room leaves undefined and that only rooms it may not use define:
# rooms above it or beside it, by cmake/Rooms.cmake. So a call against the
# direction is found where it links, whatever the includes say. A symbol that
# a room it may use defines as well, or that no room defines (the C++
# library, the system), passes. Exits 1 when it names any, 2 when a library
# is no room's. POSIX nm -P and plain awk (Debian's is mawk); NM, CXXFILT
# and CMAKE name the tools (default: nm, c++filt, cmake).
# Usage: check_symbols.sh LIBRARY...
set -euo pipefail
here=$(dirname "$0")
if [ $# -eq 0 ]; then
  echo "usage: $0 LIBRARY..." >&2
  exit 2
fi
rooms=$("${CMAKE:-cmake}" -P "$here/../../cmake/Rooms.cmake")
symbols=$("${NM:-nm}" -A -P -g "$@")
demangle=${CXXFILT:-c++filt}
command -v "$demangle" >/dev/null || demangle=cat

printf '%s\n' "$symbols" | ROOMS="$rooms" awk '
BEGIN {
  # NAME FOLDER MAY-USE INCLUDES, as cmake/Rooms.cmake prints them.
  count = split(ENVIRON["ROOMS"], lines, "\n")
  for (i = 1; i <= count; ++i) {
    if (split(lines[i], field, " ") != 4) continue
    may_use[field[1]] = " " (field[3] == "-" ? "" : field[3]) " "
    gsub(",", " ", may_use[field[1]])
  }
  undefined_count = 0
  status = 0
}

# LIBRARY[MEMBER]: SYMBOL TYPE [VALUE SIZE]
NF >= 3 {
  member = $1
  sub(/:$/, "", member)
  library = member
  sub(/\[.*$/, "", library)
  sub(/.*\//, "", member)
  room = library
  sub(/.*\//, "", room)
  if (!sub(/^libvorpa_/, "", room) || !sub(/\.a$/, "", room) || !(room in may_use)) {
    printf "%s: no room of cmake/Rooms.cmake\n", library > "/dev/stderr"
    status = 2
    exit
  }
  # U, and w or v (weak, lower case), are undefined here; the rest define.
  if ($3 == "U" || $3 == "w" || $3 == "v") {
    ++undefined_count
    undefined_member[undefined_count] = member
    undefined_room[undefined_count] = room
    undefined_symbol[undefined_count] = $2
  } else if (!index(defined[$2], " " room " ")) {
    defined[$2] = (defined[$2] == "" ? " " : defined[$2]) room " "
  }
}

END {
  if (status) exit status
  for (i = 1; i <= undefined_count; ++i) {
    room = undefined_room[i]
    symbol = undefined_symbol[i]
    if (defined[symbol] == "" || index(defined[symbol], " " room " ")) continue
    count = split(defined[symbol], definers, " ")
    refused = ""
    for (j = 1; j <= count; ++j) {
      if (index(may_use[room], " " definers[j] " ")) break
      refused = refused (refused == "" ? "" : ", ") definers[j]
    }
    if (j <= count) continue
    report = undefined_member[i] ": " room " uses " symbol ", defined in " refused
    if (!(report in reported)) {
      reported[report] = 1
      print report
      status = 1
    }
  }
  exit status
}
' | sort | "$demangle"
