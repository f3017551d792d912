#include "engine/decoder/inverse_bwt.h"

#include <algorithm>
#include <cstring>

namespace vorpa::engine::decoder {
namespace {

// A row's entry: its successor, a mark on the rows where pieces start, and
// the row's first byte on top.
constexpr std::uint32_t kRowMask = (1u << 20) - 1;
constexpr std::uint32_t kStartMark = 1u << 20;
// Smaller blocks walk in one piece.
constexpr std::uint32_t kChainedBytes = 4096;

static_assert(kMaxBlockBytes <= kRowMask + 1);

struct Piece {
  std::uint32_t start = 0;
  std::uint32_t row = 0;  // where it stands; once done, the start it met
  std::uint8_t* out = nullptr;
  std::uint8_t* end = nullptr;
  int firstChunk = -1;
  int lastChunk = -1;
  bool bActive = false;
};

// The pieces' bytes go to chunks of the workspace's pool, each piece's
// chunks linked in order.
class CChunkPool {
 public:
  explicit CChunkPool(BlockWorkspace& workspace)
      : m_pBytes(workspace.Pieces()), m_pNext(workspace.pieceLinks.data()) {}
  void Extend(Piece& piece) {
    const int chunk = m_nUsed++;
    m_pNext[chunk] = -1;
    if (piece.lastChunk >= 0) {
      m_length[piece.lastChunk] = kPieceChunkBytes;
      m_pNext[piece.lastChunk] = static_cast<std::int16_t>(chunk);
    } else {
      piece.firstChunk = chunk;
    }
    piece.lastChunk = chunk;
    piece.out = m_pBytes + static_cast<std::size_t>(chunk) * kPieceChunkBytes;
    piece.end = piece.out + kPieceChunkBytes;
  }
  void Close(const Piece& piece) {
    m_length[piece.lastChunk] = static_cast<std::uint32_t>(
        piece.out - (m_pBytes + static_cast<std::size_t>(piece.lastChunk) * kPieceChunkBytes));
  }
  // Up to `room` bytes of `piece` to `target`; how many.
  std::size_t Copy(const Piece& piece, std::uint8_t* target, std::size_t room) const {
    std::size_t copied = 0;
    for (int chunk = piece.firstChunk; chunk >= 0 && copied < room; chunk = m_pNext[chunk]) {
      const std::size_t take = std::min<std::size_t>(m_length[chunk], room - copied);
      std::memcpy(target + copied, m_pBytes + static_cast<std::size_t>(chunk) * kPieceChunkBytes,
                  take);
      copied += take;
    }
    return copied;
  }

 private:
  std::uint8_t* m_pBytes;
  std::int16_t* m_pNext;
  std::uint32_t m_length[kPieceChunks] = {};
  int m_nUsed = 0;
};

void BuildSuccessors(BlockWorkspace& workspace) {
  const BlockSymbols& symbols = workspace.symbols;
  const std::uint8_t* const bytes = workspace.bytes.get();
  std::uint32_t* const rows = workspace.forward.get();
  std::uint32_t next[256];
  std::uint32_t sum = 0;
  for (int c = 0; c < 256; ++c) {
    next[c] = sum;
    sum += symbols.byteCounts[static_cast<std::size_t>(c)];
  }
  // Row i's last byte is the first byte of the row it is stably sorted to.
  for (std::uint32_t i = 0; i < symbols.count; ++i) {
    const std::uint32_t byte = bytes[i];
    rows[next[byte]++] = i | (byte << 24);
  }
}

}  // namespace

void InvertTransform(BlockWorkspace& workspace) {
  BuildSuccessors(workspace);
  const std::uint32_t count = workspace.symbols.count;
  std::uint32_t* const rows = workspace.forward.get();
  // The origin's piece first, then rows spread over the block; output k is
  // the first byte of the row reached after k steps from the origin.
  Piece pieces[kChains];
  int used = 0;
  const std::uint32_t origin = workspace.symbols.origin;
  pieces[used++].start = origin;
  for (int i = 1; i < kChains && count >= kChainedBytes; ++i) {
    const auto row =
        static_cast<std::uint32_t>(std::uint64_t{count} * static_cast<unsigned>(i) / kChains);
    if (row != origin) pieces[used++].start = row;
  }
  for (int i = 0; i < used; ++i) rows[pieces[i].start] |= kStartMark;
  CChunkPool pool(workspace);
  // Each piece's first step is from its own start.
  int active = used;
  for (int i = 0; i < used; ++i) {
    Piece& piece = pieces[i];
    pool.Extend(piece);
    const std::uint32_t entry = rows[piece.start];
    *piece.out++ = static_cast<std::uint8_t>(entry >> 24);
    piece.row = entry & kRowMask;
    piece.bActive = true;
  }
  while (active > 0) {
    for (int i = 0; i < used; ++i) {
      Piece& piece = pieces[i];
      if (!piece.bActive) continue;
      const std::uint32_t entry = rows[piece.row];
      if (entry & kStartMark) {
        piece.bActive = false;
        pool.Close(piece);
        --active;
        continue;
      }
      *piece.out++ = static_cast<std::uint8_t>(entry >> 24);
      piece.row = entry & kRowMask;
      if (piece.out == piece.end) pool.Extend(piece);
    }
  }
  // Joined from the origin's piece; in a real block the rows make one cycle
  // and each piece is met once, in a damaged one the origin's cycle may be
  // shorter than the block and repeats.
  std::uint8_t* const bytes = workspace.Text();
  std::size_t written = 0;
  int at = 0;
  while (written < count) {
    written += pool.Copy(pieces[at], bytes + written, count - written);
    const std::uint32_t met = pieces[at].row;
    at = static_cast<int>(
        std::find_if(pieces, pieces + used, [met](const Piece& p) { return p.start == met; }) -
        pieces);
  }
}

}  // namespace vorpa::engine::decoder
