// Shared by the codec suites: a scratch folder, a listener for every
// notification, and bzip2 data made by the library and by the bzip2 tool.
#pragma once

#include <bzlib.h>

#include <string>

#include "codec/bzip2_codec.h"
#include "notify/notifications.h"
#include "support/recording_window.h"
#include "support/scratch_folder.h"

namespace vorpa::test {

class CodecTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    listener.ListenToAll();
  }

  std::vector<std::u16string> ErrorTexts() const {
    std::vector<std::u16string> texts;
    for (const auto& r : listener.OfKind(WM_BZ_ERROR)) texts.push_back(r.text);
    return texts;
  }

  // `bytes` compressed by the bzip2 tool at block size 9.
  std::string BzipTool(const std::string& bytes) {
    WriteBytes(Native("tool-input"), bytes);
    EXPECT_EQ(Shell("bzip2 -9 -c '" + Native("tool-input").string() + "' > '" +
                    Native("tool-output").string() + "'"),
              0);
    return ReadBytes(Native("tool-output"));
  }

  CRecordingWindow listener;
};

// One bzip2 stream of `bytes`, made in memory by the library itself.
inline std::string CompressInMemory(const std::string& bytes, int blockSize = 9) {
  std::string out(bytes.size() + bytes.size() / 100 + 700, '\0');
  auto size = static_cast<unsigned int>(out.size());
  const int rc = BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(bytes.data()),
                                          static_cast<unsigned int>(bytes.size()), blockSize, 0, 0);
  EXPECT_EQ(rc, BZ_OK);
  out.resize(size);
  return out;
}

// Bytes that do not compress, from a fixed seed.
inline std::string NoiseBytes(std::size_t size, unsigned seed = 7) {
  std::string bytes(size, '\0');
  unsigned long long state = seed;
  for (char& c : bytes) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    c = static_cast<char>(state >> 56);
  }
  return bytes;
}

}  // namespace vorpa::test
