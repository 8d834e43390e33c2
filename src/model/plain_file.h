#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dialset {

// Files that another program or account could have placed: a FIFO would
// block whoever opens it, a link would lead a write somewhere else and a
// link to a device would never end. These helpers open without following a
// link and without blocking, take regular files only and read a bounded
// amount.

enum class PlainFileState {
  Read,        // a regular file, read whole
  Missing,     // nothing at that name
  NotAFile,    // a link, a FIFO, a device, a folder...: not opened, or closed at once
  TooLarge,    // more bytes than the limit
  Unreadable,  // a regular file that could not be opened or read
};

struct PlainFileRead {
  PlainFileState state = PlainFileState::Unreadable;
  std::string bytes;   // the whole file when it was read
  std::string reason;  // why it was not read, in a few words
};

// Reads at most `limit` bytes of the regular file at `path`.
PlainFileRead ReadPlainFile(const std::filesystem::path& path, std::size_t limit);

// What stands at `path` when it is not a regular file ("a link to /dev/zero",
// "a FIFO"...), without following a link; nothing for a regular file or for
// no entry at all.
std::optional<std::string> NotAPlainFile(const std::filesystem::path& path);

enum class Replace {
  AnyEntry,       // whatever stands at the name is replaced (the entry, never what it leads to)
  PlainFileOnly,  // a link or another non-file at the name is refused
};

// Writes `content` into a fresh file created under a new name beside `path`
// (never an existing entry, never through a link), with the rights the
// process's umask gives, and renames it over `path` once it is complete, so
// a failed write leaves the former file as it was. Returns why it failed.
std::optional<std::string> ReplacePlainFile(const std::filesystem::path& path,
                                            std::string_view content,
                                            Replace what = Replace::AnyEntry);

}  // namespace dialset
