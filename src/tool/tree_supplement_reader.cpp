/*
 * Turns the bytes of a supplement, arriving in pieces of any size, into node records for a
 * callback. Feed gathers bytes up to a newline and gives the line to TakeLine, which wants the
 * header first, then records, then the trailer; ParseRecord cuts a record's line into views and
 * reads its keys in a fixed order. Records go out before later lines are read, so a caller knows
 * the text was whole only once Finish returns true. The first failure fills m_strError, and that
 * text being non-empty is what stops later calls.
 */
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

#include "tool/tree_supplement.h"
#include "tool/tree_supplement_text.h"

namespace vorpa::tool {

namespace {

// Two escaped paths of the longest kind and the rest fit well within it; a
// longer line is no supplement's (and is not held in memory).
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::uint32_t kModeBits = 07777;

// Splits "PATH key=value ..." into its fields, none of them empty.
std::optional<std::vector<std::string_view>> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    // A leading, trailing or doubled space leaves an empty field and refuses the line: "a
    // type=file" gives "a", then "". At the last field `space` is npos, and substr cuts the
    // oversized count to what is left.
    const std::size_t space = line.find(' ', start);
    const std::string_view field = line.substr(start, space - start);
    if (field.empty()) return std::nullopt;
    fields.push_back(field);
    if (space == std::string_view::npos) return fields;
    start = space + 1;
  }
}

// The value of `field` when it is "key=VALUE".
std::optional<std::string_view> ValueOf(std::string_view field, std::string_view key) {
  // An empty value passes, as in "uname=" for an owner without a name; the test for '=' keeps
  // "modes=1" from answering to "mode".
  if (field.size() <= key.size() || field.substr(0, key.size()) != key ||
      field[key.size()] != '=') {
    return std::nullopt;
  }
  return field.substr(key.size() + 1);
}

std::optional<std::uint32_t> ParseNumber(std::string_view text, int base) {
  std::uint32_t value = 0;
  // Decimal text has one spelling, so "0" passes and "007" does not, while octal modes keep their
  // leading zeros. For an unsigned type from_chars takes no sign, and it reports 4294967296 as out
  // of range.
  if (text.empty() || (text.size() > 1 && text.front() == '0' && base == 10)) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Four octal digits.
std::optional<std::uint32_t> ParseMode(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  const auto mode = ParseNumber(text, 8);
  if (!mode || *mode > kModeBits) return std::nullopt;
  return mode;
}

// Reads the fields of one line in their fixed order.
class CFieldCursor {
 public:
  explicit CFieldCursor(std::vector<std::string_view> fields) : m_fields(std::move(fields)) {}

  // Uses up the field even when its key is wrong, so a caller cannot try a second key on it. The
  // values are views into the line, which has to outlive them.
  std::optional<std::string_view> Take(std::string_view key) {
    if (m_nNext >= m_fields.size()) return std::nullopt;
    return ValueOf(m_fields[m_nNext++], key);
  }
  bool AtEnd() const { return m_nNext == m_fields.size(); }

 private:
  std::vector<std::string_view> m_fields;
  std::size_t m_nNext = 1;  // after the path
};

bool TakeAttributes(CFieldCursor& cursor, NodeRecord& record) {
  const auto mode = cursor.Take("mode");
  const auto owner = cursor.Take("uid");
  const auto group = cursor.Take("gid");
  const auto ownerName = cursor.Take("uname");
  const auto groupName = cursor.Take("gname");
  const auto modified = cursor.Take("mtime");
  const auto accessed = cursor.Take("atime");
  if (!mode || !owner || !group || !ownerName || !groupName || !modified || !accessed) {
    return false;
  }
  const auto modeBits = ParseMode(*mode);
  const auto ownerNumber = ParseNumber(*owner, 10);
  const auto groupNumber = ParseNumber(*group, 10);
  auto ownerText = supplement::Unescape(*ownerName);
  auto groupText = supplement::Unescape(*groupName);
  const auto modifiedTime = supplement::ParseTime(*modified);
  const auto accessedTime = supplement::ParseTime(*accessed);
  if (!modeBits || !ownerNumber || !groupNumber || !ownerText || !groupText || !modifiedTime ||
      !accessedTime) {
    return false;
  }
  // The record stays untouched until all seven values have parsed.
  record.nMode = *modeBits;
  record.nOwner = *ownerNumber;
  record.nGroup = *groupNumber;
  record.strOwnerName = std::move(*ownerText);
  record.strGroupName = std::move(*groupText);
  record.modified = *modifiedTime;
  record.accessed = *accessedTime;
  return true;
}

std::optional<NodeRecord> ParseRecord(std::string_view line) {
  auto fields = Fields(line);
  if (!fields) return std::nullopt;
  NodeRecord record;
  auto path = supplement::Unescape(fields->front());
  if (!path || !supplement::IsRelativePath(*path)) return std::nullopt;
  record.strPath = std::move(*path);
  CFieldCursor cursor(std::move(*fields));
  const auto typeName = cursor.Take("type");
  const auto type = typeName ? supplement::ParseTypeName(*typeName) : std::nullopt;
  if (!type) return std::nullopt;
  record.type = *type;
  if (record.type == NodeType::kHardLink || record.type == NodeType::kSymbolicLink) {
    const auto linkField = cursor.Take("link");
    auto link = linkField ? supplement::Unescape(*linkField) : std::nullopt;
    // Unescape lets "\000" through as a NUL byte, so it is refused here.
    if (!link || link->empty() || link->find('\0') != std::string::npos) return std::nullopt;
    // A hard link names another node of the tree; a symbolic link's target may be absolute or hold
    // "..".
    if (record.type == NodeType::kHardLink && !supplement::IsRelativePath(*link)) {
      return std::nullopt;
    }
    record.strLink = std::move(*link);
  }
  if (record.type != NodeType::kHardLink && !TakeAttributes(cursor, record)) return std::nullopt;
  // Catches whatever follows the last expected key, such as a "mode=" after a hard link's "link=".
  if (!cursor.AtEnd()) return std::nullopt;
  return record;
}

}  // namespace

CSupplementReader::CSupplementReader(RecordSink onRecord) : m_onRecord(std::move(onRecord)) {}

bool CSupplementReader::Feed(std::string_view bytes) {
  if (!m_strError.empty()) return false;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::size_t take = end == std::string_view::npos ? bytes.size() : end;
    // Checked before the append, so the pending bytes stay within the limit; a line of exactly
    // 65536 bytes still passes. TakeLine has not counted this line yet, hence the + 1.
    if (m_strPending.size() + take > kLongestLine) return Fail(m_nLine + 1, "a line is too long");
    m_strPending.append(bytes.substr(0, take));
    if (end == std::string_view::npos) return true;
    bytes.remove_prefix(end + 1);
    // Empties the pending bytes for the next line, while the local string keeps alive what the
    // parser's views point into.
    const std::string line = std::exchange(m_strPending, std::string());
    if (!TakeLine(line)) return false;
  }
  return true;
}

bool CSupplementReader::Finish() {
  if (!m_strError.empty()) return false;
  // A last "#end" without its newline is still pending here, and so fails.
  if (!m_strPending.empty() || !m_bTrailerSeen) {
    return Fail(m_nLine + 1, "the text ends before its last line");
  }
  return true;
}

bool CSupplementReader::TakeLine(std::string_view line) {
  ++m_nLine;
  if (m_bTrailerSeen) return Fail(m_nLine, "text follows the last line");
  if (!m_bHeaderSeen) {
    // The constant ends in the newline that Feed has already cut off the line.
    if (line != kSupplementHeader.substr(0, kSupplementHeader.size() - 1)) {
      return Fail(m_nLine, "no supplement of a version this program reads");
    }
    m_bHeaderSeen = true;
    return true;
  }
  if (line == kSupplementTrailer.substr(0, kSupplementTrailer.size() - 1)) {
    m_bTrailerSeen = true;
    return true;
  }
  auto record = ParseRecord(line);
  if (!record) return Fail(m_nLine, "a line is not written as a node's");
  m_onRecord(std::move(*record));
  return true;
}

bool CSupplementReader::Fail(std::size_t nLine, std::string_view why) {
  m_strError = "line " + std::to_string(nLine) + ": ";
  m_strError += why;
  return false;
}

}  // namespace vorpa::tool
