/*
 * Both streams' text goes through one routine that holds a shared lock while it writes and
 * flushes, so calls from different threads do not interleave. Once the last words are out, a
 * shared flag makes later calls on either stream return without writing.
 */
#include "platform/standard_text.h"

#include <cstdio>
#include <mutex>

namespace vorpa::platform {

namespace {

// Serialises the threads' text, and holds whether the last words were said.
struct TextStreams {
  std::mutex lock;
  bool bEnded = false;
};

TextStreams& Streams() {
  static TextStreams streams;
  return streams;
}

void WriteText(std::FILE* stream, std::string_view text, bool bLast = false) {
  TextStreams& streams = Streams();
  const std::lock_guard hold(streams.lock);
  if (streams.bEnded) return;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
  // Set only after the write, so the last words themselves get through.
  streams.bEnded = bLast;
}

}  // namespace

void WriteStandardOutputText(std::string_view text) { WriteText(stdout, text); }

void WriteStandardErrorText(std::string_view text) { WriteText(stderr, text); }

void WriteLastStandardErrorText(std::string_view text) { WriteText(stderr, text, true); }

}  // namespace vorpa::platform
