# The rooms of src/ and what each may use: the one list of the direction.
# The build reads it (vorpa_room() in src/CMakeLists.txt links each room to
# the rooms it uses and gives it an include root that holds its folder
# alone), and so do the house checks of includes and of symbols
# (tests/house), through
#   cmake -P cmake/Rooms.cmake
# which prints it as one line per room, bottom room first, four fields
# apart by spaces (a list joined by commas, "-" when empty):
#   NAME FOLDER ROOMS-IT-MAY-USE HEADERS-IT-MAY-INCLUDE
# where the rooms it may use are those it uses and all they may use, and
# the headers are "*" for the room that may include any.
#
# vorpa_define_room(NAME FOLDER folder [USES room...] [INCLUDES header...] [OS])
#   FOLDER    its folder below src/; its headers are included as "NAME/...".
#             A room's folder may lie inside another's (engine in codec): it
#             is not that room's then.
#   USES      the rooms it uses itself; each is listed above it, so the
#             arrows point down only.
#   INCLUDES  the headers it may include beyond the standard C++ ones,
#             <...> or "..." alike; not handed on to the rooms above.
#   OS        the room that stands in for the system: any header, and the
#             only one with streams, stdio and clocks.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(VORPA_ROOMS "")

function(vorpa_define_room name)
  cmake_parse_arguments(PARSE_ARGV 1 ROOM "OS" "FOLDER" "USES;INCLUDES")
  if(NOT ROOM_FOLDER OR ROOM_UNPARSED_ARGUMENTS OR name IN_LIST VORPA_ROOMS)
    message(FATAL_ERROR "Rooms.cmake: room ${name} is not written as the head of the file says")
  endif()
  set(may_use "")
  foreach(used IN LISTS ROOM_USES)
    if(NOT used IN_LIST VORPA_ROOMS)
      message(FATAL_ERROR "Rooms.cmake: ${name} uses ${used}, which is not listed above it")
    endif()
    list(APPEND may_use ${used} ${VORPA_ROOM_${used}_MAY_USE})
  endforeach()
  list(REMOVE_DUPLICATES may_use)
  set(VORPA_ROOM_${name}_FOLDER ${ROOM_FOLDER} PARENT_SCOPE)
  set(VORPA_ROOM_${name}_USES ${ROOM_USES} PARENT_SCOPE)
  set(VORPA_ROOM_${name}_MAY_USE ${may_use} PARENT_SCOPE)
  set(VORPA_ROOM_${name}_INCLUDES ${ROOM_INCLUDES} PARENT_SCOPE)
  set(VORPA_ROOM_${name}_OS ${ROOM_OS} PARENT_SCOPE)
  set(VORPA_ROOMS ${VORPA_ROOMS} ${name} PARENT_SCOPE)
endfunction()

# cli -> tool -> interface, engine; interface -> progress, codec, package;
# engine -> codec; progress, codec, package -> notify -> platform.
# The engine (the tool's threads) is out of the exports' reach: Vorpa.dll
# never holds a thread. Its block decoder has a copy of its hot loop for
# AVX-512, hence the compiler's intrinsics.
vorpa_define_room(platform FOLDER platform OS)
vorpa_define_room(notify FOLDER notify USES platform)
vorpa_define_room(codec FOLDER codec USES notify INCLUDES bzlib.h)
vorpa_define_room(package FOLDER package USES notify)
vorpa_define_room(progress FOLDER progress USES notify)
vorpa_define_room(engine FOLDER codec/engine USES codec INCLUDES bzlib.h divsufsort.h emmintrin.h immintrin.h)
vorpa_define_room(interface FOLDER interface USES progress codec package INCLUDES vorpa.h)
vorpa_define_room(tool FOLDER tool USES interface engine INCLUDES vorpa.h)
vorpa_define_room(cli FOLDER cli USES tool INCLUDES vorpa.h CLI/CLI.hpp)

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(table "")
  foreach(room IN LISTS VORPA_ROOMS)
    set(fields ${room} ${VORPA_ROOM_${room}_FOLDER})
    foreach(kind MAY_USE INCLUDES)
      set(items ${VORPA_ROOM_${room}_${kind}})
      if(kind STREQUAL "INCLUDES" AND VORPA_ROOM_${room}_OS)
        set(items "*")
      endif()
      list(JOIN items "," joined)
      if(joined STREQUAL "")
        set(joined "-")
      endif()
      list(APPEND fields ${joined})
    endforeach()
    list(JOIN fields " " line)
    string(APPEND table "${line}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${table}")
endif()
