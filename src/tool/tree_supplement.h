// What an archive of the tool keeps beyond its package: for each stored file
// its mode, owners and exact times, and the things the package cannot hold
// (hard links among the files, symbolic links, folders, empty ones too).
// It is the archive's second bzip2 stream, a text of one line per node, in
// the style of mtree(5), which `bzip2 -dc ARCHIVE | tail` shows:
//
//   #vorpa-supplement 1
//   PATH type=file mode=0640 uid=0 gid=42 uname=root gname=shadow mtime=S.N atime=S.N
//   PATH type=hardlink link=EARLIER-PATH
//   PATH type=symlink link=TARGET mode=0777 uid=... gname=... mtime=S.N atime=S.N
//   PATH type=dir mode=0755 uid=... gname=... mtime=S.N atime=S.N
//   #end
//
// PATH is relative, its parts joined by '/'. PATH, TARGET and the names
// hold their bytes as they are, but for a backslash, '#', '=', a control
// character, a space and DEL, written "\ooo" (three octal digits). A time is
// seconds since 1970 (negative before) and nine digits of nanoseconds that
// count forward from them: -0.25 s is "-1.750000000". The keys of a line
// come in the order above; nothing else is accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vorpa::tool {

enum class NodeType { kFile, kHardLink, kSymbolicLink, kFolder };

struct NodeTime {
  std::int64_t nSeconds = 0;
  std::uint32_t nNanoseconds = 0;  // below 1,000,000,000

  friend bool operator==(const NodeTime&, const NodeTime&) = default;
};

struct NodeRecord {
  std::string strPath;
  NodeType type = NodeType::kFile;
  // A symbolic link's target text, or the earlier file a hard link shares.
  std::string strLink;
  // The rest is not written for a hard link: it is the earlier file's.
  std::uint32_t nMode = 0;  // permission bits with setuid, setgid, sticky
  std::uint32_t nOwner = 0;
  std::uint32_t nGroup = 0;
  std::string strOwnerName;  // empty when the system knows no name
  std::string strGroupName;
  NodeTime modified;
  NodeTime accessed;

  friend bool operator==(const NodeRecord&, const NodeRecord&) = default;
};

inline constexpr std::string_view kSupplementHeader = "#vorpa-supplement 1\n";
inline constexpr std::string_view kSupplementTrailer = "#end\n";

// One record's line, newline included.
std::string FormatNodeRecord(const NodeRecord& record);

// Reads a supplement as its bytes arrive, handing on each record whole.
// Anything not written as above ends the reading: Feed and Finish return
// false from then on, and Error() says where and why.
class CSupplementReader {
 public:
  using RecordSink = std::function<void(NodeRecord&&)>;

  explicit CSupplementReader(RecordSink onRecord);

  bool Feed(std::string_view bytes);
  // True when the text ended right after its trailer.
  bool Finish();
  const std::string& Error() const { return m_strError; }

 private:
  bool TakeLine(std::string_view line);
  bool Fail(std::size_t nLine, std::string_view why);

  RecordSink m_onRecord;
  std::string m_strPending;  // the bytes of a line not yet ended
  std::size_t m_nLine = 0;
  bool m_bHeaderSeen = false;
  bool m_bTrailerSeen = false;
  std::string m_strError;
};

}  // namespace vorpa::tool
