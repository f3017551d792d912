// Packages from elsewhere can claim anything: counts and lengths are checked
// against what is left of the file before memory is reserved.
#include <gtest/gtest.h>

#include "allocation_probe.h"
#include "package/tar_archive.h"
#include "package_bytes.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

// Far below what any of the claims below would need.
constexpr std::size_t kModest = 1 << 20;

struct HostileCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostilePackageTest : public ScratchTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePackageTest, FailsWithoutReservingWhatTheFileCannotHold) {
  WriteBytes(Native("hostile.pak"), GetParam().bytes);
  CTarArchive archive;
  CAllocationProbe probe;
  EXPECT_FALSE(archive.LoadFromFile(Path("hostile.pak")));
  EXPECT_EQ(archive.GetCount(), 0);
  EXPECT_LT(probe.LargestRequest(), kModest) << GetParam().name;
}

RecordBytes WithName(std::string name) {
  RecordBytes record;
  record.name = std::move(name);
  return record;
}

RecordBytes WithSize(std::int32_t size) {
  RecordBytes record;
  record.size = size;
  record.contents = "abc";
  return record;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Claims, HostilePackageTest,
    ::testing::Values(
        HostileCase{"MaxCountInTwentyBytes", kOwnHeader + Le32(0x7FFFFFFF) + std::string(4, '\0')},
        HostileCase{"NegativeCount", kOwnHeader + Le32(0x80000000) + std::string(4, '\0')},
        HostileCase{"ManyEntriesOneRecord", kOwnHeader + Le32(60000) + RecordBytes{}.Bytes()},
        HostileCase{"FourGiBWideName", Package({WithName(Hex("FF FE FF FF FF FF FF FF FF 7F"))})},
        HostileCase{"FourGiBNarrowName", Package({WithName(Hex("FF FF FF FF FF FF FF"))})},
        HostileCase{"LongNameShortFile", Package({WithName(Hex("FF FE FF FF FD FF"))})},
        HostileCase{"TwoGiBContents", Package({WithSize(0x7FFFFFFF)})},
        HostileCase{"OneContentByteMissing", Package({WithSize(4)})}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
// clang-format on

}  // namespace
}  // namespace vorpa::test

namespace vorpa::test {
namespace {

using AllocationProbeTest = ScratchTest;

// The control: a package that does hold its contents reserves them once.
TEST_F(AllocationProbeTest, SeesTheContentsOfAnHonestPackage) {
  RecordBytes record;
  record.contents = SampleText(3 * kModest);
  WriteBytes(Native("honest.pak"), Package({record}));
  CTarArchive archive;
  CAllocationProbe probe;
  ASSERT_TRUE(archive.LoadFromFile(Path("honest.pak")));
  EXPECT_EQ(probe.LargestRequest(), record.contents.size());
}

}  // namespace
}  // namespace vorpa::test
