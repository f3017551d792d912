// The seven notifications the workers send and the progress displays show.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace vorpa {

// wParam: source size; lParam: bytes read so far.
constexpr std::uint32_t WM_BZ_PACK_PROGRESS = platform::kWmUser + 101;
// wParam: address of the codec's success text; lParam: 0.
constexpr std::uint32_t WM_BZ_PACK_DONE = platform::kWmUser + 102;
// wParam: compressed source size; lParam: compressed bytes consumed so far.
constexpr std::uint32_t WM_BZ_UNPACK_PROGRESS = platform::kWmUser + 103;
// wParam, lParam: 0.
constexpr std::uint32_t WM_BZ_UNPACK_DONE = platform::kWmUser + 104;
// wParam: the new entry's file name (UTF-16, zero-terminated); lParam: 0.
constexpr std::uint32_t WM_TAR_FILE_ADDED = platform::kWmUser + 105;
// wParam: full path of the written file; lParam: 0.
constexpr std::uint32_t WM_TAR_FILE_EXTRACTED = platform::kWmUser + 106;
// wParam: address of the codec's German text for the failure; lParam: 0.
constexpr std::uint32_t WM_BZ_ERROR = platform::kWmUser + 107;

// All seven, for a display that listens to every one.
constexpr std::uint32_t kAllNotifications[] = {
    WM_BZ_PACK_PROGRESS, WM_BZ_PACK_DONE,   WM_BZ_UNPACK_PROGRESS,
    WM_BZ_UNPACK_DONE,   WM_TAR_FILE_ADDED, WM_TAR_FILE_EXTRACTED,
    WM_BZ_ERROR};

}  // namespace vorpa
