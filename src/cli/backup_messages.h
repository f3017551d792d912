// What the tool tells people about files a backup or a restore could not
// take: one line each, "vorpa: PATH: REASON", and a summary of what the
// package format cannot hold.
#pragma once

#include <string>

#include "cli/shown_text.h"
#include "package/backup_plan.h"
#include "package/plan_store.h"
#include "tool/failure_reason.h"
#include "tool/streaming_backup.h"
#include "tool/streaming_restore.h"

namespace vorpa::cli {

std::string LeftOutText(const LeftOutFile& file);
std::string ChangedText(const ChangedFile& file);
// Empty when nothing was passed over: the sub-folders --no-recursion left
// out, and what the format cannot hold, each on a line naming `folder`.
std::string PassedOverSummary(const PassedOverCounts& counts, const std::u16string& folder,
                              bool bTreeKept);
// The system's, the memory's or the engine's words for `reason`.
std::string ReasonText(const tool::Reason& reason);

// Every line a backup's outcome tells, in order: what the plan left out,
// what it passed over, the failure of the archive, what changed while
// being stored. `folder` and `archive` as the backup was given them.
std::string BackupReport(const tool::BackupOutcome& outcome, const std::u16string& folder,
                         const std::u16string& archive);

// Every line a restore's outcome tells: each entry not written, or the failure.
std::string RestoreReport(const tool::RestoreOutcome& outcome, const std::u16string& archive,
                          const std::u16string& target);

}  // namespace vorpa::cli
