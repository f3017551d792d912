// What the tool tells people about files a backup or a restore could not
// take: one line each, "vorpa: PATH: REASON", and a summary of what the
// package format cannot hold.
#pragma once

#include <string>

#include "package/backup_plan.h"
#include "package/plan_store.h"

namespace vorpa::cli {

std::string LeftOutText(const LeftOutFile& file);
std::string ChangedText(const ChangedFile& file);
// Empty when nothing was passed over.
std::string PassedOverSummary(const PassedOverCounts& counts);
// A path as people read it: the platform's separators, control characters
// shown as "?".
std::string Shown(const std::u16string& path);

}  // namespace vorpa::cli
