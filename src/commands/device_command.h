#pragma once
#include <filesystem>

#include "commands/command_publisher.h"
#include "commands/device_request.h"
#include "commands/link_reporter.h"
#include "link/host.h"
#include "link/protocol.h"
#include "link/serial_link.h"
#include "seams/command_events.h"
#include "seams/device_state.h"
#include "seams/person.h"

namespace dialset {

// What a device command works with. It asks the person Yes or No and tells
// everything else through `events`, to whoever subscribed: the window or the
// console renders, the history keeps. What it is to do comes in its request.
struct DeviceCommandContext {
  Person& person;
  SerialLink& link;
  Host& host;
  DeviceState& state;
  std::filesystem::path folder;  // the working folder, where "CommPort" lives
  CommandPublisher events{};
  // The window remembers its port choice in "CommPort"; a program that is
  // told its port each time leaves the window's choice alone.
  bool rememberPortChoice = true;

  void CloseIfOpen() {
    if (link.IsOpen()) link.Close();
  }
  // Opens ChosenPort; a port that opened means the command reached the unit.
  OpenResult OpenChosenPort();
};

// A protocol exchange of a command: the link, told through the command's
// reporter, which turns its steps into statuses, flags and progress.
struct CommandLink {
  explicit CommandLink(DeviceCommandContext& c)
      : reporter(c.events), context{c.link, c.host, c.state.Parameters, reporter} {}
  CommandLink(const CommandLink&) = delete;
  CommandLink& operator=(const CommandLink&) = delete;

  LinkReporter reporter;
  LinkContext context;
};

// The first steps of reaching the device to read from it, for both commands:
// the commands locked and the status shown, each with its step told.
void BeginConnecting(DeviceCommandContext& c, std::string_view status);

// Takes the request's port choice as ChosenPort and writes it to "CommPort"
// (a failed write is passed over). False, with nothing changed, when no port
// is chosen: "COM Select", or no item at all.
bool TakePortChoice(DeviceCommandContext& c, int portListIndex);

// What the command told of the unit, as its result gives it.
DeviceResult ResultOf(const CommandPublisher& told, DeviceOutcome outcome);

}  // namespace dialset
