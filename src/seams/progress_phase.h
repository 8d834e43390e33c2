#pragma once

namespace dialset {

// Where an exchange with the unit has got to. The link tells these as they
// happen; the commands pass them on to whoever follows a command.
enum class ProgressPhase {
  VersionRequested,       // "^" went out
  VersionRecordReceived,  // the version record (12 characters) came
  VersionReceived,        // its end marker came: the version text is whole
  UploadRequested,        // ">" went out
  RecordReceived,         // record n of 24 came and is kept in cell n
  DownloadWaiting,        // polling for the unit's ready mark before a download
  DownloadRequested,      // "<" went out
  RecordSending,          // record n of 24 goes out now (the unit asked for it)
};

}  // namespace dialset
