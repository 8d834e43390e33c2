#pragma once
#include <string>

#include "history/history_store.h"
#include "plan/plan_file.h"
#include "plan/plan_ledger.h"
#include "wardreport/ward_report.h"

namespace dialset {

// The ward report of `plan` as its ledger and the history hold it now: every
// row with its state, the event behind it (who stored it, on which PC, the
// server's login for an event of another PC) and, for a verified row, the
// STORE whose commissioning report follows the summary. `technician` is who
// writes the report; the time written is the PC's clock now. The plan panel's
// buttons and `dialset-cli plan report` build it alike.
WardReport WardReportOf(const Plan& plan, PlanLedger& ledger, HistoryStore& history,
                        const std::string& technician);

// An ISO 8601 UTC time as the PC's clock shows it ("yyyy-MM-dd HH:mm:ss");
// a text that is no such time is given back as it is.
std::string LocalTimeText(const std::string& utc);

}  // namespace dialset
