/*
 * Builds and recognises temporary names: a fixed prefix, seven random characters, five that hold
 * the creating process's id in base 36, and a fixed suffix. Making and reading share the same
 * lengths and alphabet, so changing either can leave names from earlier runs unrecognised or
 * misread.
 */
#include "platform/temporary_name.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>

namespace vorpa::platform {
namespace {

constexpr std::u16string_view kPrefix = u".vorpa-";
constexpr std::u16string_view kSuffix = u".tmp";
constexpr std::size_t kRandomLength = 12;
constexpr std::size_t kCreatorLength = 5;  // the last of the twelve
constexpr std::u16string_view kAlphabet = u"abcdefghijklmnopqrstuvwxyz0123456789";

// Seeded once from the system's randomness and the clock; a counter keeps
// two names of one process apart even with a poor random source.
std::uint64_t NextRandom() {
  static std::atomic<std::uint64_t> counter{0};
  thread_local std::mt19937_64 generator([] {
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return (static_cast<std::uint64_t>(device()) << 32 ^ device()) ^
           static_cast<std::uint64_t>(now);
  }());
  return generator() ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
}

bool IsNameCharacter(char16_t c) { return kAlphabet.find(c) != std::u16string_view::npos; }

}  // namespace

std::u16string NewTemporaryName() {
  std::u16string name(kPrefix);
  std::uint64_t bits = NextRandom();
  for (std::size_t i = 0; i < kRandomLength - kCreatorLength; ++i) {
    name += kAlphabet[static_cast<std::size_t>(bits % kAlphabet.size())];
    bits /= kAlphabet.size();
  }
  std::uint32_t creator = backend::CurrentProcessId();
  // Lowest digit first, with 'a' standing for zero: id 1234 gives 10, then 34, then zeros, hence
  // "k8aaa". Ids from 36^5 = 60466176 upwards lose their higher part.
  for (std::size_t i = 0; i < kCreatorLength; ++i) {
    name += kAlphabet[creator % kAlphabet.size()];
    creator /= static_cast<std::uint32_t>(kAlphabet.size());
  }
  return name += kSuffix;
}

bool IsTemporaryName(std::u16string_view name) {
  // The exact length, 7 + 12 + 4 = 23, keeps the prefix and suffix from overlapping and the substr
  // below in range.
  if (name.size() != kPrefix.size() + kRandomLength + kSuffix.size()) return false;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  for (char16_t c : name.substr(kPrefix.size(), kRandomLength)) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

// Expects a name that IsTemporaryName accepts: substr throws on one that is too short, and a
// character outside the alphabet has no digit value.
std::uint32_t CreatorOfTemporaryName(std::u16string_view name) {
  const std::u16string_view digits =
      name.substr(kPrefix.size() + kRandomLength - kCreatorLength, kCreatorLength);
  std::uint32_t creator = 0;
  // Walks backwards because the lowest digit is stored first: "k8aaa" gives 0, 0, 0, 34, then 34 *
  // 36 + 10 = 1234.
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
    creator = creator * static_cast<std::uint32_t>(kAlphabet.size()) +
              static_cast<std::uint32_t>(kAlphabet.find(*digit));
  }
  return creator;
}

}  // namespace vorpa::platform
