// The team sync's tables in the history file, registered before main (see
// SchemaContribution): each version's statements as the file always had them.
#include "history/history_schema.h"

namespace dialset {

namespace {

const SchemaContributor kSyncTables({
    "sync",
    {
        {2,
         {
             // Where each team server's events were taken up to, and how the
             // last syncs with it went (for the History button's state).
             QStringLiteral("CREATE TABLE sync_state ("
                            " server TEXT PRIMARY KEY,"
                            " cursor TEXT NOT NULL,"
                            " last_success_utc TEXT NOT NULL,"
                            " last_failure_utc TEXT NOT NULL,"
                            " last_failure TEXT NOT NULL,"
                            " failing_since_utc TEXT NOT NULL,"
                            " refused INTEGER NOT NULL CHECK (refused IN (0, 1)))"),
         }},
        // The cursor of a sync knows which server it belongs to; the team's
        // events this PC refused are kept, to be tried again by a later
        // release.
        {3,
         {
             QStringLiteral(
                 "ALTER TABLE sync_state ADD COLUMN server_identity TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("CREATE TABLE sync_refused ("
                            " server TEXT NOT NULL,"
                            " uuid TEXT NOT NULL,"
                            " sent_by TEXT NOT NULL,"
                            " reason TEXT NOT NULL,"
                            " refused_by_release TEXT NOT NULL,"
                            " refused_utc TEXT NOT NULL,"
                            " PRIMARY KEY (server, uuid))"),
         }},
    },
    {QStringLiteral("sync_state"), QStringLiteral("sync_refused")},
});

}  // namespace

}  // namespace dialset
