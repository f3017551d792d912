// bzip2 invocations run side by side: the same setup in two folders, the
// same command line once with bzip2 (bunzip2, bzcat) and once with vorpa
// (and its links), then the exit status, standard output and every file
// left (name, kind, mode, last-write time, contents) compared.
#pragma once

#include <filesystem>
#include <string>

#include "support/scratch_folder.h"

namespace vorpa::test {

struct SideBySideCase {
  const char* label;
  // Shell text run in both folders first; its files' times are then set
  // alike.
  const char* setup;
  // The command line: {z}, {unz} and {cat} stand for bzip2, bunzip2 and
  // bzcat, or for vorpa, vbunzip2 and vbzcat; {T1} and {Tall} are vorpa's
  // -T 1 and -T 0 (nothing for bzip2). Its standard output is kept outside
  // the folder.
  const char* command;
};

class SideBySideTest : public ScratchTest {
 protected:
  void SetUp() override;
  // Runs `c` in both folders and compares what it left.
  void ExpectSameAsBzip2(const SideBySideCase& c);
};

}  // namespace vorpa::test
