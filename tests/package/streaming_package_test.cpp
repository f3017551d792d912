// The tool's streaming writer and reader against the collection: the same
// bytes out, the same packages accepted, the same records read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "package/archive_stream.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/tar_archive.h"
#include "package_bytes.h"
#include "support/scratch_folder.h"

namespace vorpa::test {
namespace {

class CStringSink final : public platform::IByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
  }
  std::string bytes;
};

EntryRecord HeadOf(const CTarEntry& entry) {
  return {entry.GetName(),
          entry.GetFolder(),
          entry.GetSize(),
          {entry.GetTimeCreated(), entry.GetTimeModified(), entry.GetTimeAccessed()}};
}

// The entries of `archive` written through the streaming writer, contents
// fed in pieces of `piece` bytes.
std::string WriteStreaming(const CTarArchive& archive, std::size_t piece) {
  CStringSink sink;
  CPackageWriter writer(sink, static_cast<std::uint32_t>(archive.GetCount()));
  for (int i = 0; i < archive.GetCount(); ++i) {
    const CTarEntry& entry = archive.GetAt(i);
    writer.BeginEntry(HeadOf(entry));
    const auto size = static_cast<std::size_t>(entry.GetSize());
    for (std::size_t at = 0; at < size; at += piece) {
      writer.PutContents(entry.GetData() + at, std::min(piece, size - at));
    }
  }
  writer.Finish();
  return sink.bytes;
}

class StreamingPackageTest : public ScratchTest {
 protected:
  // Sizes around the stream's 4096-byte buffer, empty files, nested folders.
  void MakeTree() {
    std::filesystem::create_directories(Native("tree/sub/deeper"));
    WriteBytes(Native("tree/empty"), "");
    WriteBytes(Native("tree/one"), "1");
    WriteBytes(Native("tree/sub/buffer"), SampleText(4096));
    WriteBytes(Native("tree/sub/deeper/large"), SampleText(70000));
    WriteBytes(Native("tree/sub/deeper/odd"), SampleText(4095));
  }
};

TEST_F(StreamingPackageTest, WritesTheBytesOfTheCollectionsSave) {
  MakeTree();
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  ASSERT_TRUE(archive.SaveToFile(Path("saved.pak")));
  const std::string saved = ReadBytes(Native("saved.pak"));
  for (const std::size_t piece : {std::size_t{1}, std::size_t{4095}, std::size_t{1} << 20}) {
    EXPECT_TRUE(WriteStreaming(archive, piece) == saved) << "pieces of " << piece;
  }
}

TEST_F(StreamingPackageTest, WriterRefusesABrokenSequence) {
  CStringSink sink;
  CPackageWriter writer(sink, 1);
  writer.BeginEntry({u"a", u"", 3, {}});
  writer.PutContents("ab", 2);
  EXPECT_THROW(writer.PutContents("cd", 2), CArchiveException) << "longer than its size";
  EXPECT_THROW(writer.BeginEntry({u"b", u"", 0, {}}), CArchiveException);
  EXPECT_THROW(writer.Finish(), CArchiveException) << "one byte missing";
}

TEST_F(StreamingPackageTest, ReadsBackEveryHeadAndItsContents) {
  MakeTree();
  CTarArchive archive;
  ASSERT_TRUE(archive.AddFolder(Path("tree"), true, 0));
  ASSERT_TRUE(archive.SaveToFile(Path("saved.pak")));
  platform::CFile file;
  ASSERT_TRUE(file.OpenForReading(Path("saved.pak"), platform::ShareMode::kRead));
  CPackageReader reader(file);
  ASSERT_TRUE(reader.Start());
  ASSERT_EQ(reader.GetCount(), static_cast<std::uint32_t>(archive.GetCount()));
  const std::string bytes = ReadBytes(Native("saved.pak"));
  for (int i = 0; i < archive.GetCount(); ++i) {
    const CTarEntry& entry = archive.GetAt(i);
    const EntryRecord head = reader.NextHead();
    EXPECT_EQ(head.strName, entry.GetName());
    EXPECT_EQ(head.strFolder, entry.GetFolder());
    EXPECT_EQ(head.nSize, entry.GetSize());
    EXPECT_EQ(head.times.modified, entry.GetTimeModified());
    const std::string expected(reinterpret_cast<const char*>(entry.GetData()),
                               static_cast<std::size_t>(entry.GetSize()));
    EXPECT_EQ(bytes.substr(reader.ContentsOffset(), expected.size()), expected);
    if (i % 2 == 0) continue;  // every other one passed over unread
    std::string read(expected.size(), '\0');
    std::size_t done = 0;
    while (done < read.size()) {  // in uneven pieces
      const std::size_t got = reader.ReadContents(read.data() + done, 1000);
      ASSERT_GT(got, 0u);
      done += got;
    }
    EXPECT_TRUE(read == expected) << "entry " << i;
  }
  EXPECT_FALSE(reader.HasNext());
}

RecordBytes Sized(std::int32_t size, std::string contents) {
  RecordBytes record;
  record.size = size;
  record.contents = std::move(contents);
  return record;
}

RecordBytes Narrow(std::string_view name, std::string contents) {
  RecordBytes record;
  record.name = NarrowString(name);
  record.contents = std::move(contents);
  return record;
}

struct ValidityCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const ValidityCase& c, std::ostream* out) { *out << c.name; }

class PackageValidityTest : public ScratchTest,
                            public ::testing::WithParamInterface<ValidityCase> {};

TEST_P(PackageValidityTest, AcceptsExactlyWhatTheLoaderAccepts) {
  WriteBytes(Native("p.pak"), GetParam().bytes);
  CTarArchive archive;
  const bool bLoads = archive.LoadFromFile(Path("p.pak"));
  platform::CFile file;
  ASSERT_TRUE(file.OpenForReading(Path("p.pak"), platform::ShareMode::kRead));
  EXPECT_EQ(IsValidPackage(file), bLoads);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Packages, PackageValidityTest,
    ::testing::Values(
        ValidityCase{"empty_package", Package({})},
        ValidityCase{"two_files", Package({FileRecord(u"a", "1"), FileRecord(u"b", SampleText(9000), u"s\\")})},
        ValidityCase{"trailing_bytes", Package({FileRecord(u"a", "1")}) + "junk"},
        ValidityCase{"negative_size_holds_nothing", Package({Sized(-5, "")})},
        ValidityCase{"narrow_name", Package({Narrow("old.txt", "x")})},
        ValidityCase{"other_version", Package({FileRecord(u"a", "1")}, "QUARNTAR 2.0")},
        ValidityCase{"version_with_fraction", Package({FileRecord(u"a", "1")}, "QUARNTAR 1.00")},
        ValidityCase{"header_cut", kOwnHeader.substr(0, 7)},
        ValidityCase{"count_missing", kOwnHeader},
        ValidityCase{"count_too_large", kOwnHeader + Le32(3) + FileRecord(u"a", "1").Bytes()},
        ValidityCase{"negative_count", kOwnHeader + Le32(0x80000000)},
        ValidityCase{"contents_cut", Package({Sized(4, "abc")})},
        ValidityCase{"last_time_cut", Package({FileRecord(u"a", "")}).substr(0, 30)},
        ValidityCase{"string_marker_twice", kOwnHeader + Le32(1) + Hex("FF FE FF FF FE FF") + std::string(40, 'x')},
        ValidityCase{"huge_name", kOwnHeader + Le32(1) + Hex("FF FE FF FF FF FF FF FF FF 7F")}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
// clang-format on

}  // namespace
}  // namespace vorpa::test
