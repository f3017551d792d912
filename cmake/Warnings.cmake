# The warnings our own targets build with, as usage requirements to link
# PRIVATE (so they never reach a target of someone else's, a dependency's
# sources or an installed consumer):
#   vorpa_warnings         the suites, the fuzzers, the benchmarks
#   vorpa_source_warnings  the code under src/, which converts nothing silently
# -DVORPA_WERROR=ON turns them into errors (scripts/test.sh does); off by
# default, so that a compiler newer than ours cannot break a user's build.
add_library(vorpa_warnings INTERFACE)
add_library(vorpa_source_warnings INTERFACE)
target_link_libraries(vorpa_source_warnings INTERFACE vorpa_warnings)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # -Wshadow matters in the suites too: a lambda handed to a GoogleTest macro
  # can hide a local of the macro's own expansion.
  target_compile_options(vorpa_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
    $<$<BOOL:${VORPA_WERROR}>:-Werror>)
  target_compile_options(vorpa_source_warnings INTERFACE -Wconversion)
endif()
