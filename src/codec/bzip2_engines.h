// The library's bzip2 engines for a file job: libbz2 on the caller's
// thread, in the codec's chunks, with its notifications and error reports.
// The exports run them through CBZip2Codec; the tool falls back to the
// decompressor where its parallel engine cannot decide.
#pragma once

#include <cstdint>

#include "codec/bzip2_codec.h"
#include "codec/file_job.h"

namespace vorpa {

class CBZip2Compressor final : public IFileEngine {
 public:
  CBZip2Compressor(const CBZip2Codec& codec, std::int32_t blockSize)
      : m_codec(codec), m_nBlockSize(blockSize) {}
  bool Run(platform::CFile& source, platform::IByteSink& target) override;

 private:
  const CBZip2Codec& m_codec;  // its owner window shows the error reports
  std::int32_t m_nBlockSize;
};

class CBZip2Decompressor final : public IFileEngine {
 public:
  explicit CBZip2Decompressor(const CBZip2Codec& codec) : m_codec(codec) {}
  bool Run(platform::CFile& source, platform::IByteSink& target) override;

 private:
  const CBZip2Codec& m_codec;
};

}  // namespace vorpa
