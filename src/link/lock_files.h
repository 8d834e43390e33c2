#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dialset {

// Serial port lock files ("LCK..ttyUSB0"), as other programs leave them. Any
// account may place one in the shared lock folders, so each is looked at
// without following a link and read, a few bytes at most, only when it is a
// regular file: a FIFO there must never stop DialSet.

// The folders DialSet looks in: /var/lock and /run/lock, or the folders that
// DIALSET_LOCK_FOLDERS names (separated by ':'; empty for none), which lets
// tests of the whole program point it at a folder of their own.
std::vector<std::filesystem::path> LockFolders();

// A lock file's name for a device: the path without "/dev/", with every "/"
// as "_" (so /dev/ttyUSB0 is LCK..ttyUSB0, /dev/pts/3 is LCK..pts_3).
std::string LockNameOf(const std::filesystem::path& device);

// The process id that a lock file for this device names, or 0.
long LockOwnerOf(const std::filesystem::path& device,
                 const std::vector<std::filesystem::path>& folders = LockFolders());

// A lock file for this device that is not a regular file (a FIFO, a link, a
// folder), as one line: "/var/lock/LCK..ttyS0 is a FIFO, not a lock file".
// The port's own open would read it and could wait on it for ever, so the
// port counts as busy while it is there.
std::optional<std::string> StrangeLockOf(
    const std::filesystem::path& device,
    const std::vector<std::filesystem::path>& folders = LockFolders());

// While the port layer opens a device it reads that device's lock file, with
// an open that waits for a FIFO's writer. Before such an open the link names
// the lock files the port layer may read; another thread can then wake an
// open that waits on one of them (WakeLockReaders), so that the open fails
// and the program can end.
void ExpectLockReads(const std::filesystem::path& device);
void EndLockReads();
bool LockReadsUnderWay() noexcept;
// Opens each named FIFO for writing without waiting and closes it again,
// which ends a reader's wait for a writer. Allocates nothing.
void WakeLockReaders() noexcept;

}  // namespace dialset
