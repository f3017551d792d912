// GCC 12 at -O3 warns of an overlap in "text" + std::string&& that cannot
// happen (-Wrestrict, a known false positive of its string inlining); the
// lines that build strings so are put between these two.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define VORPA_BEGIN_IGNORING_GCC_RESTRICT \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define VORPA_END_IGNORING_GCC_RESTRICT _Pragma("GCC diagnostic pop")
#else
#define VORPA_BEGIN_IGNORING_GCC_RESTRICT
#define VORPA_END_IGNORING_GCC_RESTRICT
#endif
