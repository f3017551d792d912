// Why a step of the tool's pipelines failed, as data: the system's error,
// a lack of memory, or the engine's own account. cli words it.
#pragma once

#include <exception>
#include <string>

namespace vorpa::tool {

struct Reason {
  enum class Kind { kSystem, kOutOfMemory, kEngine };
  Kind kind = Kind::kSystem;
  int nOsError = 0;       // kSystem
  std::string strEngine;  // kEngine: what the engine said

  static Reason System(int osError) { return {Kind::kSystem, osError, {}}; }
};

// What a caught failure of the files, the engine or the memory stands for.
Reason ReasonOf(const std::exception& failure);
// A file could not be written because its disk (or the quota) is full.
bool IsDiskFull(const Reason& reason);
bool IsDiskFullFailure(const std::exception& failure);
// Another file took the name that an output was to take only while free.
bool IsNameTaken(const Reason& reason);
// The output can take no more: its disk is full, or the file is at the
// process's size limit.
bool IsOutputFullFailure(const std::exception& failure);

}  // namespace vorpa::tool
