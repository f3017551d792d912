// The path arithmetic every backend shares.
#include "platform/path.h"

namespace vorpa::platform {

bool EndsWithSeparator(std::u16string_view path) {
  return !path.empty() && path.back() == kSeparator;
}

std::u16string WithSeparator(std::u16string_view path) {
  std::u16string result(path);
  if (!EndsWithSeparator(result)) result += kSeparator;
  return result;
}

}  // namespace vorpa::platform
