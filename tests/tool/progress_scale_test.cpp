// 64-bit sizes in the notifications' 32-bit counts: the window reads the
// total as unsigned and the count as signed 32-bit numbers, so both must
// fit in 31 bits and keep their ratio, whatever the size.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tool/progress_scale.h"

namespace vorpa::test {
namespace {

TEST(ProgressScaleTest, KeepsTheRatioWithinThirtyOneBits) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  const std::uint64_t totals[] = {0,         1,        40'000,          (kGiB << 1) - 1,
                                  kGiB << 1, 5 * kGiB, (kGiB << 2) + 5, ~std::uint64_t{0}};
  for (const std::uint64_t total : totals) {
    SCOPED_TRACE(total);
    const tool::CProgressScale scale(total);
    const auto wide = static_cast<std::uint64_t>(scale.Total());
    EXPECT_LE(wide, std::uint64_t{std::numeric_limits<std::int32_t>::max()});
    EXPECT_EQ(static_cast<std::uint64_t>(scale.Done(total)), wide);
    const auto half = static_cast<std::int32_t>(scale.Done(total / 2));
    EXPECT_GE(half, 0);
    EXPECT_LE(static_cast<std::uint64_t>(half), wide / 2 + 1);
    EXPECT_GE(static_cast<std::uint64_t>(half) + 1, wide / 2);
    if (total < (kGiB << 1)) {
      EXPECT_EQ(wide, total);  // small sizes pass unchanged
    }
  }
}

}  // namespace
}  // namespace vorpa::test
