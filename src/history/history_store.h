#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/event_row.h"
#include "history/history_changes.h"
#include "history/sqlite_guard.h"
#include "seams/history_sink.h"

namespace dialset {

// Where a kept event was made.
enum class EventOrigin {
  Here,  // on this PC (and kept in this file first)
  Team,  // on another PC, taken from the team's server
};

// One event as the history keeps it.
struct StoredEvent {
  long long id = 0;        // this file's number for it; another PC numbers it otherwise
  std::string uuid;        // the event's own id, the same on every PC and on the server
  std::string pc;          // the PC that made it
  std::string technician;  // who was working; empty when nobody had given a name
  // For a team event: the login that sent it to the server (the server's
  // word, unlike pc and technician) and when it arrived there (ISO 8601
  // UTC). Empty for an event made here.
  std::string sentBy;
  std::string arrivedUtc;
  EventOrigin origin = EventOrigin::Here;
  bool synced = false;    // made here and committed on the team's server
  std::string timeUtc;    // ISO 8601, e.g. "2026-12-13T15:30:05Z"
  std::string timeLocal;  // the PC's local time with its offset
  // Taken from the records (those sent, else those received), so that a unit
  // can be found by them.
  std::string facility;
  std::string room;
  std::string serial;
  DeviceEvent event;
};

// Each text matches when the event's field contains it, case ignored; an
// empty text matches every event.
struct EventFilter {
  std::string facility;
  std::string room;
  std::string serial;
  bool madeHereOnly = false;  // only the events made on this PC, none taken from the team
};

// Where a page of events ends: the next page starts after it.
struct PagePlace {
  std::string timeUtc;
  long long id = 0;
};

// Some events, newest first, without their records (LoadRecords gives them).
struct EventPage {
  std::vector<StoredEvent> events;
  bool more = false;  // more events match after the last one
  std::optional<PagePlace> next;
};

// A row of `events` (EventRowReader) as the history shows the event,
// without its records.
StoredEvent StoredEventOf(EventRow&& row);

// The history of every unit: one SQLite file, "dialset-history.sqlite", in the
// working folder, made on first use. Each event is written in one
// transaction, so a crash or a pulled plug loses at most the event in flight.
// Nothing here ever throws or asks: a failure is kept as the problem, told to
// the problem handler and written to stderr, and the history tries again at
// the next event. A damaged file is moved aside (its name plus the time) and
// a new one started; so is a file that is not a regular file, or that holds
// anything DialSet does not make (a view, a trigger, a table of its own):
// the connection runs no view and no trigger, and any statement that runs
// past its time is stopped, so a hostile file cannot freeze the window.
// A new file is private to its owner (0600).
class HistoryStore : public HistorySink {
 public:
  static constexpr const char* kFileName = "dialset-history.sqlite";
  static constexpr int kSchemaVersion = 5;
  // Time allowed to one reading of the events.
  static constexpr std::chrono::milliseconds kReadBudget{2000};
  // Reading every event (Events()) is given kReadBudget for each this many.
  static constexpr long long kEventsPerReadBudget = 20000;

  explicit HistoryStore(std::filesystem::path folder);
  ~HistoryStore() override;
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Opens the history file of `folder` on the calling thread, when there is
  // one, as any opening does (ours, up to date; else moved aside; the events
  // kept aside added), and reads a step of it through (CheckSomeMore). For a
  // thread beside the window at start. Returns what Problem() would say (a
  // file moved aside, say).
  static std::string CheckAhead(const std::filesystem::path& folder);

  // How far the file has been read through to find damage.
  struct CheckProgress {
    bool whole = false;         // this step ended a pass over the whole file
    bool damaged = false;       // damage was found: the file was moved aside
    long long checkedUpTo = 0;  // the next step takes up after this event
    bool unitsCounted = false;  // every event is counted in its unit's row
  };
  // Time one step of the check takes at most, on a thread or after a command.
  static constexpr std::chrono::milliseconds kCheckStep{2000};
  // Reads the file through, a bounded step at a time, from where the last
  // step (of any program) stopped: never before a write, so that no history
  // is too large to be written to. Damage found moves the file aside like
  // damage found at its opening, and the events this program wrote to it
  // are written to the new one.
  CheckProgress CheckSomeMore(std::chrono::milliseconds budget);

  // Counts the events of an earlier release's file in their units' rows
  // (a new file's are counted as they are written), for at most `budget`,
  // in short transactions; true once every event is counted.
  bool CountUnits(std::chrono::milliseconds budget);
  // How long the thread beside the window may count them at the start.
  static constexpr std::chrono::milliseconds kCountAhead{20000};

  // Keeps the event with a new UUID, this PC's name and the technician's
  // name kept in the folder, and tells Changes() (KeptHere) what it kept:
  // its UUID (none when it could not be kept at all), and the plan's row
  // the event carries.
  void Record(const DeviceEvent& event) override;
  // The UUID of the event the last Record() kept; empty when it kept none.
  const std::string& LastRecordedUuid() const { return lastRecordedUuid_; }

  // Runs `work` on the history's connection in one transaction under a
  // deadline of `budget`, and commits when it returns true. When it returns
  // false (with `error` set) or the commit fails, everything is rolled back
  // and the problem told as "cannot <what> in <file>: <error>". For the
  // tables beside the events (plans, the team's sync) and reading in pages.
  bool InTransaction(const std::string& what, std::chrono::milliseconds budget,
                     const std::function<bool(QSqlDatabase& db, std::string& error)>& work);

  // Like InTransaction, for a reading: the transaction is never committed,
  // and a reading that works leaves a problem of the last write as it is
  // (only a write that works clears it).
  bool InReading(const std::string& what, std::chrono::milliseconds budget,
                 const std::function<bool(QSqlDatabase& db, std::string& error)>& work);

  // Newest first (by the time each was made, then as they were kept). A
  // reading that fails or runs out of time gives the events read by then,
  // tells the problem and leaves LastReadWhole() false.
  std::vector<StoredEvent> Events(const EventFilter& filter = {});
  // At most `size` events, newest first, after `after` (from the newest when
  // none), without their records: what a list shows at once, however long
  // the history. LastReadWhole() tells whether the page was read whole.
  EventPage EventsPage(const EventFilter& filter, const std::optional<PagePlace>& after, int size);
  // Reads the event's records (sent and received) into it; false, with the
  // problem told, when they could not be read.
  bool LoadRecords(StoredEvent& event);
  bool LastReadWhole() const { return lastReadWhole_; }

  // Why the history is not working as it should, or what it had to do about
  // a damaged file; empty when all is well.
  std::string Problem() const;
  // Called whenever Problem() changes.
  void SetProblemHandler(std::function<void(const std::string&)> handler);

  std::filesystem::path File() const { return folder_ / kFileName; }

  // What the history learns, for every view that shows it: the events this
  // store keeps, and (published by whoever runs the team's sync beside it)
  // those a sync took.
  HistoryChanges& Changes() { return changes_; }

  // The events of `ids` that `filter` lets through, newest first, without
  // their records: what a list adds when the history learned them. Reads
  // those events alone.
  std::vector<StoredEvent> EventsAmong(const EventFilter& filter,
                                       const std::vector<long long>& ids);

 private:
  // What the file at the history's name turned out to be.
  enum class Found { Ready, NotOurs, Failed };
  bool Open();
  Found Connect(std::string& why);
  Found Prepare(std::string& why);
  void Close();
  bool MoveAside(const std::string& why);
  enum class WriteResult { Written, Failed, Damaged, Busy };
  enum class Counting { Done, Unfinished, Damaged };
  Counting CountSomeUnits(std::chrono::steady_clock::time_point until);
  // Writes the event as `stored` stamps it (its UUID, times, PC, technician);
  // `added` gets what a view needs of it.
  WriteResult Write(const DeviceEvent& event, const StoredEvent& stored,
                    AddedEvent* added = nullptr);
  // Tells Changes() the event Record() kept (`added`), or could not keep.
  void TellKept(const DeviceEvent& event, AddedEvent added);
  void RememberWritten(const DeviceEvent& event, const StoredEvent& stored);
  // A damaged file moved aside and a new one opened, with the events this
  // store wrote to the old one written again; false when that failed.
  bool StartAfresh();
  // Adds the events a failed write kept aside, once in the store's life.
  void AddPendingEvents();
  // InTransaction's and InReading's work; a reading is rolled back, never committed.
  bool RunInTransaction(const std::string& what, std::chrono::milliseconds budget,
                        const std::function<bool(QSqlDatabase& db, std::string& error)>& work,
                        bool commit);
  void Fail(const std::string& why);
  void Succeed();
  void Changed(const std::string& before);
  std::string ReadFailure(const QSqlError& error) const;

  std::filesystem::path folder_;
  QString connection_;
  bool open_ = false;
  bool lastReadWhole_ = false;
  std::chrono::milliseconds readBudget_ = kReadBudget;  // of the reading under way
  QueryDeadline deadline_;                              // watched by the connection's statements
  std::string lastRecordedUuid_;
  bool pendingTaken_ = false;
  // The last events this store wrote, to write again when the check moves
  // the file they went to aside.
  std::vector<std::pair<DeviceEvent, StoredEvent>> writtenThisRun_;
  std::string failure_;     // the last attempt failed; cleared when one works
  std::string movedAside_;  // a damaged file was moved aside during this run
  std::function<void(const std::string&)> onProblem_;
  HistoryChanges changes_;
};

}  // namespace dialset
