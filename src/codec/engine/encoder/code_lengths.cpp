/*
 * Builds Huffman code lengths from symbol frequencies, then codes from the lengths.
 * MakeCodeLengths merges the two lightest nodes of a heap until one is left, recording parents,
 * and counts each leaf's steps up to the root. AssignCodes needs just the lengths, so equal
 * lengths give equal codes wherever they are computed.
 */
#include "engine/encoder/code_lengths.h"

#include "engine/encoder/mtf_coder.h"

namespace vorpa::engine::encoder {

namespace {

// Node 0 is the sentinel; n leaves and n - 1 merges take nodes 1 to 2n - 1.
constexpr int kMaxNodes = 2 * kMaxAlphabet;

inline std::uint32_t Depth(std::uint32_t weight) { return weight & 0xFF; }

// Frequencies add up in the upper 24 bits while the low byte holds the depth: 0x301 and 0x200 give
// 0x502.
inline std::uint32_t Merge(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t depth = Depth(a) > Depth(b) ? Depth(a) : Depth(b);
  return ((a & 0xFFFFFF00u) + (b & 0xFFFFFF00u)) | (1 + depth);
}

// A 1-based min-heap of node numbers; heap[0] is a sentinel of weight 0.
struct Heap {
  int items[kMaxNodes + 2];
  int count = 0;
  const std::uint32_t* weight;

  void SiftUp(int at) {
    const int item = items[at];
    while (weight[item] < weight[items[at >> 1]]) {
      items[at] = items[at >> 1];
      at >>= 1;
    }
    items[at] = item;
  }
  void SiftDown(int at) {
    const int item = items[at];
    for (;;) {
      int child = at << 1;
      if (child > count) break;
      if (child < count && weight[items[child + 1]] < weight[items[child]]) ++child;
      // An item equal to its child still moves below it; stopping there instead could change which
      // equal nodes merge first, and so the lengths.
      if (weight[item] < weight[items[child]]) break;
      items[at] = items[child];
      at = child;
    }
    items[at] = item;
  }
  int Pop() {
    const int top = items[1];
    items[1] = items[count--];
    SiftDown(1);
    return top;
  }
  void Push(int node) {
    items[++count] = node;
    SiftUp(count);
  }
};

}  // namespace

void MakeCodeLengths(const std::uint32_t* frequencies, int alphaSize, int maxLength,
                     std::uint8_t* lengths) {
  std::uint32_t weight[kMaxNodes + 2];
  int parent[kMaxNodes + 2];
  for (int i = 0; i < alphaSize; ++i)
    weight[i + 1] = (frequencies[i] == 0 ? 1u : frequencies[i]) << 8;
  for (;;) {
    Heap heap;
    heap.weight = weight;
    heap.items[0] = 0;
    weight[0] = 0;
    parent[0] = -2;
    int nodes = alphaSize;
    for (int i = 1; i <= alphaSize; ++i) {
      parent[i] = -1;
      heap.Push(i);
    }
    while (heap.count > 1) {
      const int a = heap.Pop();
      const int b = heap.Pop();
      ++nodes;
      parent[a] = parent[b] = nodes;
      weight[nodes] = Merge(weight[a], weight[b]);
      parent[nodes] = -1;
      heap.Push(nodes);
    }
    bool bTooLong = false;
    for (int i = 1; i <= alphaSize; ++i) {
      int depth = 0;
      for (int k = i; parent[k] >= 0; k = parent[k]) ++depth;
      lengths[i - 1] = static_cast<std::uint8_t>(depth);
      if (depth > maxLength) bTooLong = true;
    }
    if (!bTooLong) return;
    // Halving narrows the spread, 100 to 1 becoming 51 to 1, and the added 1 keeps each weight
    // above zero.
    for (int i = 1; i <= alphaSize; ++i) weight[i] = (1 + (weight[i] >> 8) / 2) << 8;
  }
}

void AssignCodes(const std::uint8_t* lengths, int alphaSize, std::uint32_t* codes) {
  int shortest = 32, longest = 0;
  for (int i = 0; i < alphaSize; ++i) {
    if (lengths[i] < shortest) shortest = lengths[i];
    if (lengths[i] > longest) longest = lengths[i];
  }
  std::uint32_t code = 0;
  // Lengths 2, 1, 3, 3 give the codes 10, 0, 110, 111.
  for (int length = shortest; length <= longest; ++length) {
    for (int i = 0; i < alphaSize; ++i) {
      if (lengths[i] == length) codes[i] = code++;
    }
    code <<= 1;
  }
}

}  // namespace vorpa::engine::encoder
