// What a failure of the files, the engine or the memory says, in people's
// words: out of memory and a full disk named as such.
#pragma once

#include <exception>
#include <string>

namespace vorpa::tool {

std::string ReasonOf(const std::exception& failure);
// A file could not be written because its disk (or the quota) is full.
bool IsDiskFullFailure(const std::exception& failure);

}  // namespace vorpa::tool
