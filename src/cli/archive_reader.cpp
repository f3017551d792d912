/*
 * Fills a CTarArchive from a file that holds either a plain package or a bzip2-compressed one,
 * told apart by its first bytes and not by its name. A plain package is loaded where it lies; a
 * compressed one is first decompressed into a private temporary folder, loaded from there, and the
 * folder is then removed. The first step that fails ends the work with an ArchiveRead value, which
 * can be turned into words for a message.
 */
#include "cli/archive_reader.h"

#include <cstring>

#include "cli/engine_file.h"
#include "codec/bzip2_codec.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"

namespace vorpa::cli {
namespace {

constexpr char kBzip2Magic[] = "BZh";
// sizeof counts the terminating zero, so this is 4 - 1 = 3.
constexpr std::size_t kMagicSize = sizeof kBzip2Magic - 1;

enum class Kind { kUnreadable, kCompressed, kPackage };

Kind KindOf(const std::u16string& path) {
  platform::CFile file;
  if (!file.OpenForReading(path, platform::ShareMode::kRead)) return Kind::kUnreadable;
  try {
    char start[kMagicSize] = {};
    const std::size_t read = file.Read(start, sizeof start);
    // A file of fewer than three bytes counts as a package, which leaves the verdict to the
    // package loader.
    const bool bCompressed = read == kMagicSize && std::memcmp(start, kBzip2Magic, kMagicSize) == 0;
    return bCompressed ? Kind::kCompressed : Kind::kPackage;
  } catch (const platform::CFileException&) {
    // A file can open and still fail to read; the caller then gets a Kind, not an exception.
    return Kind::kUnreadable;
  }
}

// The codec writes the archive's file name less its last four characters.
std::u16string DecompressedName(const std::u16string& archive) {
  const std::u16string name = platform::FileNameOf(platform::FullPathOf(archive));
  // "data.pak.bz2" gives "data.pak". With four characters or fewer the result is empty, and the
  // test keeps the unsigned subtraction from wrapping.
  return name.substr(0, name.size() > 4 ? name.size() - 4 : 0);
}

// A private temporary folder, and the package decompressed into it; both go
// when this does, whatever happened in between.
class CTemporaryPackage {
 public:
  // The path is joined without a separator, so the folder has to end in one. m_strFolder must stay
  // declared before m_strPath, which is initialised from it.
  explicit CTemporaryPackage(const std::u16string& name)
      : m_strFolder(platform::CreatePrivateTempFolder()),
        m_strPath(m_strFolder.empty() ? u"" : m_strFolder + name) {}
  ~CTemporaryPackage() {
    if (m_strFolder.empty()) return;
    // The file goes first, so that the folder is empty when its turn comes.
    platform::RemoveFile(m_strPath);
    platform::RemoveFolder(m_strFolder);
  }
  // A copy would remove the folder while the other object still uses it.
  CTemporaryPackage(const CTemporaryPackage&) = delete;
  CTemporaryPackage& operator=(const CTemporaryPackage&) = delete;

  bool IsReady() const { return !m_strFolder.empty(); }
  const std::u16string& GetFolder() const { return m_strFolder; }
  const std::u16string& GetPath() const { return m_strPath; }

 private:
  std::u16string m_strFolder;
  std::u16string m_strPath;
};

ArchiveRead LoadPackage(const std::u16string& path, CTarArchive& archive) {
  return archive.LoadFromFile(path) ? ArchiveRead::kRead : ArchiveRead::kNoPackage;
}

ArchiveRead DecompressAndLoad(const std::u16string& path, CTarArchive& archive, unsigned threads) {
  const std::u16string name = DecompressedName(path);
  // "..bz2" would leave ".", which names the folder itself and not a file in it.
  if (name.empty() || name == u"." || name == u"..") return ArchiveRead::kNameTooShort;
  CTemporaryPackage package(name);
  if (!package.IsReady()) return ArchiveRead::kNoTempFolder;
  // Both decompressors are given only the folder, so the name they write must match
  // DecompressedName, or the load below misses the file.
  const bool bDecompressed = threads > 1
                                 ? DecompressWithEngine(path, package.GetFolder(), threads)
                                 : CBZip2Codec(nullptr).Decompress(path, package.GetFolder());
  if (!bDecompressed) return ArchiveRead::kStreamDamaged;
  // The load finishes before the destructor of `package` deletes the file.
  return LoadPackage(package.GetPath(), archive);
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

std::string ArchiveReadText(ArchiveRead outcome) {
  switch (outcome) {
    case ArchiveRead::kRead: return "read";
    case ArchiveRead::kNotOpened: return "cannot be opened";
    case ArchiveRead::kStreamDamaged: return "the bzip2 stream is damaged or truncated";
    case ArchiveRead::kNoPackage:
      return "no valid package (damaged, truncated, or of another version)";
    case ArchiveRead::kNameTooShort:
      return "a compressed archive needs a file name of more than four characters";
    case ArchiveRead::kNoTempFolder: return "no private temporary folder could be made";
  }
  return "unreadable";
}

}  // namespace vorpa::cli
