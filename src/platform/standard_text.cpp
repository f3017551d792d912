#include "platform/standard_text.h"

#include <cstdio>

namespace vorpa::platform {

namespace {

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void WriteStandardOutputText(std::string_view text) { WriteText(stdout, text); }

void WriteStandardErrorText(std::string_view text) { WriteText(stderr, text); }

}  // namespace vorpa::platform
