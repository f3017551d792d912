/*
 * Loads an archive into a CTarArchive, whether it is compressed or a plain package. KindOf decides
 * by the first bytes, not by the file's name; a compressed archive is first unpacked into a
 * package file and loaded from there. Each way of failing is turned into an ArchiveRead value.
 */
#include "tool/archive_reader.h"

#include <cstring>

#include "codec/bzip2_codec.h"
#include "package/archive_stream.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "tool/package_file.h"

namespace vorpa::tool {
namespace {

constexpr char kBzip2Magic[] = "BZh";
// Leaves out the terminating null, which is not part of the magic.
constexpr std::size_t kMagicSize = sizeof kBzip2Magic - 1;

enum class Kind { kUnreadable, kCompressed, kPackage };

// Opens the file just for this look; the loaders get the path and open it again, so it must name
// something that can be read twice.
Kind KindOf(const std::u16string& path) {
  platform::CFile file;
  if (!file.OpenForReading(path, platform::ShareMode::kRead)) return Kind::kUnreadable;
  try {
    char start[kMagicSize] = {};
    const std::size_t read = file.Read(start, sizeof start);
    const bool bCompressed = read == kMagicSize && std::memcmp(start, kBzip2Magic, kMagicSize) == 0;
    // A file shorter than the magic also counts as a package, and the loader decides about it.
    return bCompressed ? Kind::kCompressed : Kind::kPackage;
  } catch (const platform::CFileException&) {
    return Kind::kUnreadable;
  }
}

ArchiveRead LoadPackage(const std::u16string& path, CTarArchive& archive) {
  return archive.LoadFromFile(path) ? ArchiveRead::kRead : ArchiveRead::kNoPackage;
}

// The collection is filled from the package file through the loader's own
// stream, so it accepts exactly what LoadFromFile accepts.
ArchiveRead LoadOpenPackage(platform::CFile& package, CTarArchive& archive) {
  CArchiveStream ar(package, CArchiveStream::Direction::kLoad);
  return archive.Serialize(ar) ? ArchiveRead::kRead : ArchiveRead::kNoPackage;
}

ArchiveRead DecompressAndLoad(const std::u16string& path, CTarArchive& archive, unsigned threads) {
  // The full path is taken first so that the name is that of the file itself. The result is only
  // checked here; it is not passed to the decompression.
  const std::u16string name =
      CBZip2Codec::DecompressedNameOf(platform::FileNameOf(platform::FullPathOf(path)));
  if (name.empty() || name == u"." || name == u"..") return ArchiveRead::kNameTooShort;
  // Declared outside the try because the load below still reads from it.
  platform::CFile package;
  try {
    const PackageFileResult decoded = DecompressToPackageFile(path, threads, package);
    switch (decoded.outcome) {
      case PackageFileOutcome::kNoTemporaryFile: return ArchiveRead::kNoTempFolder;
      case PackageFileOutcome::kNotDecompressed: return ArchiveRead::kStreamDamaged;
      case PackageFileOutcome::kReady: break;
    }
  } catch (const platform::CFileException&) {  // the archive was readable: the writes failed
    return ArchiveRead::kTempFolderFull;
  } catch (const std::exception&) {  // the engine, or no memory for it
    return ArchiveRead::kStreamDamaged;
  }
  // Outside the try, so that an exception while loading is not reported as a full temporary folder
  // or a damaged stream.
  return LoadOpenPackage(package, archive);
}

}  // namespace

ArchiveRead ReadArchive(const std::u16string& path, CTarArchive& archive, unsigned threads) {
  switch (KindOf(path)) {
    case Kind::kUnreadable: return ArchiveRead::kNotOpened;
    case Kind::kCompressed: return DecompressAndLoad(path, archive, threads);
    case Kind::kPackage: return LoadPackage(path, archive);
  }
  return ArchiveRead::kNotOpened;
}

}  // namespace vorpa::tool
