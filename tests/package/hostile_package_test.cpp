// Packages from elsewhere can claim anything: counts and lengths are checked
// against what is left of the file before memory is reserved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "allocation_probe.h"
#include "package/package_reader.h"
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

// Bytes handed over a few at a time, as a decoder or a pipe hands them:
// nothing tells how many are left.
class CTrickleSource final : public platform::IByteSource {
 public:
  explicit CTrickleSource(std::string bytes) : m_bytes(std::move(bytes)) {}
  std::size_t Read(void* buffer, std::size_t size) override {
    const std::size_t piece = std::min({size, m_bytes.size() - m_nAt, std::size_t{7}});
    std::memcpy(buffer, m_bytes.data() + m_nAt, piece);
    m_nAt += piece;
    return piece;
  }

 private:
  std::string m_bytes;
  std::size_t m_nAt = 0;
};

// Read once from a source, no length is known to check a claim against:
// what a claim reserves grows only with the bytes that arrive.
TEST_P(HostilePackageTest, FailsFromASourceWithoutReservingWhatHasNotArrived) {
  CTrickleSource source(GetParam().bytes);
  CPackageReader reader(source);
  CAllocationProbe probe;
  bool bWhole = false;
  try {
    if (reader.Start()) {
      while (reader.HasNext()) reader.NextHead();
      reader.SkipContents();
      bWhole = true;
    }
  } catch (const CArchiveException&) {
  }
  EXPECT_FALSE(bWhole);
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
