// Record files of the player's own (the best time; later the ghosts) in the user's data
// folder: read without ever blocking, replaced whole, and safe with any number of copies of
// the game running at once. Free functions; the caller owns what the file means.
//
// A record is replaced in these steps, so a reader sees the old content or the new, never
// a mix, and two copies never both decide from the same old content:
//   1. take an exclusive advisory lock (flock) on the folder's lock file ".lock", waiting
//      at most kLockWait (or the caller's wait) for a copy that holds it (a stuck holder
//      fails the write instead of freezing the game);
//   2. read the current record again, under the lock, and let the caller decide;
//   3. write the new bytes of every record of the decision to uniquely named temporary files
//      in the same folder, created exclusively (O_EXCL never follows a symlink left in its
//      place), and sync each: a full disk stops here, with every record as it was;
//   4. rename them over the records in order (a symlink or FIFO at a record is replaced,
//      never written through), each replaced record kept under a second name until all are
//      in place so that a failed rename is undone by renames, sync the folder, unlock.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarn::trial {

// How long a write waits for a lock another copy holds: on the game's own thread, a second
// (another copy holds it for one small write and a sync, a few milliseconds on a slow disk; a
// copy that holds it longer is stuck, and the win is not worth freezing the game for).
constexpr std::chrono::milliseconds kLockWait(1000);

// While stopped, every write waiting for a lock gives up at once (the record writer's thread
// is being joined as the game ends); false lets them wait again.
void stopWaitingForLocks(bool stop);

// Replaces the record file at `path` atomically under an advisory lock on the folder's lock
// file: decide() gets the current content (nullopt when there is none or it is not a regular
// file) and returns the bytes to write, or nullopt to keep what is there. True when written.
// The folder is made when missing. False with errno saying why when the write failed, with
// errno 0 when decide() kept the record. On a failure *why, when given, names the file that
// failed and the reason: the folder, the folder's lock file or the record
// ("/home/u/.local/share/quarn/.lock: a folder, not a lock file").
bool replaceRecord(const std::string& path,
                   const std::function<std::optional<std::string>(const std::optional<std::string>& current)>& decide,
                   std::string* why = nullptr, std::chrono::milliseconds lockWait = kLockWait);

// The same for records that make one decision together (a best time and its ghost): one
// lock for all of them, decide() gets each one's current content in the order of paths and
// returns the bytes of each (nullopt for one to leave as it is), or nullopt to keep them
// all. All are written before any replaces its record, then put in place in order; on a
// failure none was (*written 0), unless one in place could not be put back, which *why then
// names with where its old content is kept. All paths must be in one folder. errno and *why
// as for replaceRecord, *why ending with what was kept ("; none was written").
using RecordContents = std::vector<std::optional<std::string>>;
bool replaceRecords(const std::vector<std::string>& paths,
                    const std::function<std::optional<RecordContents>(const RecordContents& current)>& decide,
                    std::size_t* written = nullptr, std::string* why = nullptr,
                    std::chrono::milliseconds lockWait = kLockWait);

// The system calls a replacement makes whose order and failures matter, as a seam for tests:
// fsync (of a temporary file, then of the folder) and rename. The system's by default.
struct RecordCalls {
    std::function<int(int fd)> fsync;
    std::function<int(const char* from, const char* to)> rename;
};
void setRecordCalls(const RecordCalls& calls);

// Moves a record that belongs elsewhere out of the way, kept under another name beside it
// ("best_time.set-aside", then ".set-aside.2", ...): never deleted. The new name, or empty
// when it could not be moved.
std::string setAsideRecord(const std::string& path);

// Offers back a record that setAsideRecord moved away: the first of path's set-aside names
// whose content (read as readRecord does, at most maxBytes) is wanted goes back to path, and
// the record at path, when there is one, is set aside in its turn, so nothing is lost either
// way. The name it came back from, or empty when none was wanted or it could not be moved.
std::string restoreSetAside(const std::string& path, std::size_t maxBytes,
                            const std::function<bool(const std::string& content)>& wanted);

// The file of a level's table kept beside its level file: the level's ".dae" replaced by
// extension ("Model/SnowTerrain/track1.dae", ".checkpoints": ".../track1.checkpoints"), or
// extension added to a name without it.
std::string fileBesideLevel(const std::string& levelFile, const std::string& extension);

// Reads a record file without ever blocking (regular files only, bounded size); nullopt when
// missing, not a regular file, too large or unreadable (the reason in *why when given).
// errno is ENOENT after a nullopt for a missing file, so a first start can tell it apart.
std::optional<std::string> readRecord(const std::string& path, std::size_t maxBytes, std::string* why = nullptr);

}  // namespace quarn::trial
