// The plan's tables in the history file, registered before main (see
// SchemaContribution): each version's statements as the file always had them.
#include "history/history_schema.h"

namespace dialset {

namespace {

const SchemaContributor kPlanTables({
    "plan",
    {
        {2,
         {
             // A ward's plan and its rows' states. A row's seen_event_id is the
             // newest event when its state last changed: a verified STORE of
             // the row kept after that (this PC stopped before it marked the
             // row, or another PC stored it) is taken up, an older one never
             // undoes a row chosen again.
             QStringLiteral("CREATE TABLE plans ("
                            " id INTEGER PRIMARY KEY,"
                            " uuid TEXT NOT NULL UNIQUE,"
                            " name TEXT NOT NULL,"
                            " plan_file TEXT NOT NULL,"
                            " template TEXT NOT NULL,"
                            " created_utc TEXT NOT NULL)"),
             QStringLiteral("CREATE TABLE plan_rows ("
                            " plan_id INTEGER NOT NULL REFERENCES plans(id),"
                            " row_number INTEGER NOT NULL,"
                            " room TEXT NOT NULL,"
                            " serial TEXT NOT NULL,"
                            " state TEXT NOT NULL CHECK (state IN ('waiting', 'verified', "
                            "'failed', 'skipped')),"
                            " reason TEXT NOT NULL,"
                            " event_uuid TEXT NOT NULL,"
                            " changed_utc TEXT NOT NULL,"
                            " seen_event_id INTEGER NOT NULL,"
                            " PRIMARY KEY (plan_id, row_number))"),
         }},
        // A plan is known by its content and a run number: a ward
        // commissioned again is a new run of the same plan.
        {3,
         {
             QStringLiteral("ALTER TABLE plans ADD COLUMN content_uuid TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("ALTER TABLE plans ADD COLUMN run INTEGER NOT NULL DEFAULT 1"),
             QStringLiteral("CREATE INDEX plans_content ON plans(content_uuid, run)"),
         }},
    },
    {QStringLiteral("plans"), QStringLiteral("plan_rows")},
});

}  // namespace

}  // namespace dialset
