#pragma once
#include <filesystem>

#include "link/host.h"
#include "link/protocol.h"
#include "link/serial_link.h"
#include "seams/device_state.h"
#include "seams/history_sink.h"
#include "seams/screen.h"

namespace dialset {

class CommandRecording;

// What a device command works with.
struct DeviceCommandContext {
  Screen& screen;
  SerialLink& link;
  Host& host;
  DeviceState& state;
  std::filesystem::path folder;  // the working folder, where "CommPort" lives
  // Told of every device command that reached the unit, after it has ended.
  HistorySink* history = nullptr;
  // Set by the command itself while it runs: notes what it did for the history.
  CommandRecording* recording = nullptr;
  // The window remembers its port choice in "CommPort"; a program that is
  // told its port each time leaves the window's choice alone.
  bool rememberPortChoice = true;

  LinkContext Link() { return LinkContext{link, host, screen, state.Parameters}; }
  void CloseIfOpen() {
    if (link.IsOpen()) link.Close();
  }
  // Opens ChosenPort; a port that opened means the command reached the unit.
  OpenResult OpenChosenPort();
  // What the history keeps of the command's records (nothing without a recording).
  void NoteRecordsReceived();
  void NoteRecordsSent(int count);
  void NoteVerdict(bool succeeded, const std::string& failureName);
};

// How a device command ended, for a caller that has no window to look at.
// The user has seen the reason already, through the Screen.
enum class DeviceOutcome {
  Done,           // READ: the Yellow Area shows the unit's records; STORE: verified
  NoPortChosen,   // the port list shows no port
  PortNotOpened,  // the port could not be opened
  LinkFailure,    // a time-out, a protocol fault or the line lost
  OtherVersion,   // the unit runs another software version
  NotValid,       // STORE: the Green Area failed a check before the store
  Declined,       // STORE: the question was answered No
  VerifyFailed,   // STORE: the unit does not hold what was stored
};

// Shows every indicator element.
void ShowAllIndicators(Screen& screen);

// The first steps of reaching the device to read from it, for both commands:
// the yellow side shown and the green one hidden, the commands locked, the
// status shown and the yellow hand set swinging.
void BeginConnecting(DeviceCommandContext& c, std::string_view status);

// Takes the port list's choice as ChosenPort and writes it to "CommPort" (a
// failed write is passed over). False, with nothing changed, when no port is
// chosen: "COM Select", or no item at all.
bool TakePortChoice(DeviceCommandContext& c);

}  // namespace dialset
