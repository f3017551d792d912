// CBZip2Codec: one file on disk <-> one file holding bzip2 data, streamed
// through fixed buffers, announcing progress, completion and failure through
// the notification registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace vorpa {

class CBZip2Codec {
 public:
  static constexpr std::size_t kCompressChunk = 0x4036;    // 16,438 bytes
  static constexpr std::size_t kDecompressChunk = 0x4000;  // 16,384 bytes
  static constexpr std::size_t kOutputBuffer = 0x800000;   // 8 MiB

  // With a null owner no message box is ever shown.
  explicit CBZip2Codec(platform::WindowHandle hWndOwner = nullptr) : m_hWndOwner(hWndOwner) {}

  // Writes `target` (".bz2" appended unless it ends so) or, without a target,
  // `source` + ".bz2". True when the whole stream is written.
  bool Compress(std::u16string_view source, std::optional<std::u16string_view> target,
                std::int32_t blockSize);

  // Writes `folder` + the source's file name, or the source's full path,
  // less the last four characters. True when no failure was met. A file name
  // of four characters or fewer leaves no name for a target in its folder:
  // false, as for a target that cannot be opened.
  bool Decompress(std::u16string_view source, std::optional<std::u16string_view> folder);

  // Where Compress writes, and where Decompress writes for a source whose
  // full path (as the file layer resolved it) is `sourceFullPath`; empty
  // when that leaves no name. The tool's parallel engine names its files so.
  static std::u16string CompressTargetOf(std::u16string_view source,
                                         std::optional<std::u16string_view> target);
  static std::u16string DecompressTargetOf(const std::u16string& sourceFullPath,
                                           std::optional<std::u16string_view> folder);

  // The name Decompress gives a file named `fileName`: less its last four
  // characters, whatever they are; empty when nothing of the name is left.
  static std::u16string DecompressedNameOf(std::u16string_view fileName);

  // The file the last Compress or Decompress created and wrote to, whole or
  // in part; empty when it ended before its target was created. Callers take
  // it from here rather than derive it again.
  const std::u16string& GetTargetPath() const { return m_strTargetPath; }

  // Shows the text for a bzip2 result code, owned by the owner window.
  void ReportError(std::int32_t code) const;

 private:
  platform::WindowHandle m_hWndOwner;
  std::u16string m_strTargetPath;
};

}  // namespace vorpa
