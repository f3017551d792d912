// A Unix tree with what a package cannot hold, for the tests of the tool's
// account of the tree: modes private and open, setuid, another owner (as
// root), links of every kind, an empty folder, a folder without write
// permission, nanosecond and pre-1970 times, a file with two names.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <filesystem>

namespace vorpa::test {

constexpr uid_t kSampleOwner = 1234;  // the private key's owner, as root

// lstat's answer (the link itself), failing the test when there is none.
struct stat LinkStatus(const std::filesystem::path& path);
// The last-write time of the node itself (access time: a fixed one).
void SetTimes(const std::filesystem::path& path, timespec modified);

void MakeSampleUnixTree(const std::filesystem::path& root);

// Type, mode, link target and nanosecond last-write time of every node
// below `from` agree with those below `to`, and (with `bOwners`) owner and
// group; the two names of one file are one file again.
void ExpectSameUnixTree(const std::filesystem::path& from, const std::filesystem::path& to,
                        bool bOwners);

}  // namespace vorpa::test
