#pragma once
#include <filesystem>
#include <string>

namespace dialset {

// What stands at the history file's name before SQLite opens it.
enum class FileState {
  Ready,       // a regular file, made now or found; private to its owner
  NotAFile,    // a link, a FIFO, a folder, a device: never opened, moved aside
  Unreachable  // the folder or the file refuses us (why says how)
};

struct FileCheck {
  FileState state = FileState::Unreachable;
  std::string why;
};

// Makes the file when it is missing, 0600 whatever the umask, and checks
// without following a link or blocking on a FIFO that what stands there is a
// regular file. An existing file of ours loses the group's and others' rights:
// it holds every unit's configuration and was made 0644 by earlier versions.
// A file that cannot be opened for writing is still Ready when it is a
// regular file we may read (SQLite then reads it and tells why a write fails).
FileCheck PrepareHistoryFile(const std::filesystem::path& file);

}  // namespace dialset
