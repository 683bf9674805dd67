#include "trial/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

namespace quarn::trial {

namespace {

RecordCalls& calls();

// Set while the record writer's thread is joined: a write still waiting for a lock gives up.
std::atomic<bool> lockWaitsStopped{false};

constexpr std::chrono::milliseconds kLockRetry(2);

// The current record handed to decide(): far above any record of ours (a best time is a
// few bytes, a ghost of a long run a few hundred kilobytes); a bigger file is treated as
// damaged and replaced rather than read into memory.
constexpr std::size_t kMaxCurrentBytes = 16u << 20;

// Closes a descriptor on every way out, keeping the errno of the failure being reported.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }
    // Closes now and reports the close's own failure (a deferred write error shows there).
    bool close() { return ::close(std::exchange(fd, -1)) == 0; }

private:
    int fd = -1;
};

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// An exclusive lock on the folder's lock file, given up when the object goes.
class FolderLock {
public:
    FolderLock(const std::string& folder, std::chrono::milliseconds wait)
        : path(folder + "/.lock"),
          file(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644)) {
        if (file.get() < 0) {
            // O_NOFOLLOW: a link in the lock file's place fails with ELOOP.
            const int code = errno;
            problem = code == EISDIR ? "a folder, not a lock file"
                                     : (code == ELOOP ? "a symbolic link, not a lock file" : std::strerror(code));
            errno = code;
            return;
        }
        // A FIFO or device in the lock file's place is not ours to lock (opening it did not
        // block: O_NONBLOCK).
        struct stat info {};
        if (::fstat(file.get(), &info) != 0) {
            problem = std::strerror(errno);
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            problem = "not a regular file, not a lock file";
            errno = EINVAL;
            return;
        }
        const auto giveUp = std::chrono::steady_clock::now() + wait;
        while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            const bool stopped = lockWaitsStopped.load();
            if ((errno != EWOULDBLOCK && errno != EINTR) || stopped || std::chrono::steady_clock::now() >= giveUp) {
                const int code = errno;
                const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
                problem = code != EWOULDBLOCK ? std::string(std::strerror(code))
                          : stopped     ? std::string("held by another copy of the game when this one ended")
                          : seconds <= 1      ? std::string("held by another copy of the game for over a second")
                                              : "held by another copy of the game for over " +
                                               std::to_string(seconds) + " seconds";
                errno = code;
                return;
            }
            std::this_thread::sleep_for(kLockRetry);
        }
        held = true;
    }
    // Closing the descriptor releases the lock.
    bool isHeld() const { return held; }
    // "<lock file>: <reason>" when not held.
    std::string failure() const { return path + ": " + problem; }

private:
    std::string path;
    Descriptor file;
    bool held = false;
    std::string problem;
};

RecordCalls& calls() {
    static RecordCalls system{[](int fd) { return ::fsync(fd); },
                              [](const char* from, const char* to) { return ::rename(from, to); }};
    return system;
}

// Writes the bytes to a new file beside the record and syncs it: the file's name, or empty
// with errno saying why (and no file left behind).
std::string writeTemporary(const std::string& folder, const std::string& path, const std::string& bytes) {
    std::string temporary = folder + "/." + std::filesystem::path(path).filename().string() + ".XXXXXX";
    Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.get() < 0) {
        return std::string();
    }
    // The record's permissions stay as the player set them (mkostemp makes 0600).
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        ::fchmod(out.get(), info.st_mode & 07777);
    }
    bool ok = writeAll(out.get(), bytes) && calls().fsync(out.get()) == 0;
    ok = out.close() && ok;
    if (!ok) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return std::string();
    }
    return temporary;
}

// The renames are made durable with the folder; a folder that cannot be synced still holds
// the whole new records.
void syncFolder(const std::string& folder) {
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) {
        calls().fsync(directory.get());
    }
}

}  // namespace

void stopWaitingForLocks(bool stop) {
    lockWaitsStopped = stop;
}

void setRecordCalls(const RecordCalls& replacement) {
    calls() = replacement;
}

std::optional<std::string> readRecord(const std::string& path, std::size_t maxBytes, std::string* why) {
    const auto fail = [why](const std::string& reason, int code) -> std::optional<std::string> {
        if (why != nullptr) {
            *why = reason;
        }
        errno = code;
        return std::nullopt;
    };
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for good.
    Descriptor in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0) {
        const int code = errno;
        return fail(std::strerror(code), code);
    }
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) {
        const int code = errno;
        return fail(std::strerror(code), code);
    }
    if (!S_ISREG(info.st_mode)) {
        return fail("not a regular file", EINVAL);
    }
    if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        return fail("larger than " + std::to_string(maxBytes) + " bytes", EFBIG);
    }
    // Read to the end rather than trusting fstat's size, and stop one byte past the limit.
    std::string content;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(in.get(), chunk, sizeof(chunk));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            return fail(std::strerror(code), code);
        }
        if (got == 0) {
            return content;
        }
        content.append(chunk, static_cast<std::size_t>(got));
        if (content.size() > maxBytes) {
            return fail("larger than " + std::to_string(maxBytes) + " bytes", EFBIG);
        }
    }
}

bool replaceRecord(const std::string& path,
                   const std::function<std::optional<std::string>(const std::optional<std::string>& current)>& decide,
                   std::string* why, std::chrono::milliseconds lockWait) {
    return replaceRecords(
        {path},
        [&decide](const RecordContents& current) -> std::optional<RecordContents> {
            std::optional<std::string> bytes = decide(current[0]);
            if (!bytes) {
                return std::nullopt;
            }
            return RecordContents{std::move(bytes)};
        },
        nullptr, why, lockWait);
}

bool replaceRecords(const std::vector<std::string>& paths,
                    const std::function<std::optional<RecordContents>(const RecordContents& current)>& decide,
                    std::size_t* written, std::string* why, std::chrono::milliseconds lockWait) {
    // Names the file that failed, keeping errno for the caller.
    const auto fail = [why](const std::string& text) {
        const int code = errno;
        if (why != nullptr) {
            *why = text;
        }
        errno = code;
        return false;
    };
    if (written != nullptr) {
        *written = 0;
    }
    if (paths.empty()) {
        errno = 0;
        return false;
    }
    std::string folder = std::filesystem::path(paths[0]).parent_path().string();
    if (folder.empty()) {
        folder = ".";
    }
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        errno = made.value();
        return fail(folder + ": " + made.message());
    }
    const FolderLock lock(folder, lockWait);
    if (!lock.isHeld()) {
        return fail(lock.failure());
    }
    // Read again under the lock: another copy may have written since this one last looked.
    RecordContents current;
    for (const std::string& path : paths) {
        current.push_back(readRecord(path, kMaxCurrentBytes));
    }
    const std::optional<RecordContents> bytes = decide(current);
    if (!bytes) {
        errno = 0;
        return false;
    }
    // Every new record is written whole and synced before any is renamed into place: a full
    // disk or a failed write leaves every record as it was.
    const std::size_t count = std::min(paths.size(), bytes->size());
    const std::string nothingWritten = count > 1 ? "; none was written" : "; not written";
    std::vector<std::string> temporaries(count);
    const auto removeTemporaries = [&temporaries]() {
        const int saved = errno;
        for (const std::string& temporary : temporaries) {
            if (!temporary.empty()) {
                ::unlink(temporary.c_str());
            }
        }
        errno = saved;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (!(*bytes)[i]) {
            continue;
        }
        temporaries[i] = writeTemporary(folder, paths[i], *(*bytes)[i]);
        if (temporaries[i].empty()) {
            const int saved = errno;
            removeTemporaries();
            errno = saved;
            return fail(paths[i] + ": " + std::strerror(saved) + nothingWritten);
        }
    }
    // Then renamed in order. Each record replaced is kept under a second name until all are
    // in place, so a rename that fails can be undone by renames alone (no space needed).
    std::vector<std::string> previous(count);
    std::vector<bool> replacedOne(count, false);  // a record stood there before
    const auto dropPrevious = [&previous]() {
        for (const std::string& old : previous) {
            if (!old.empty()) {
                ::unlink(old.c_str());
            }
        }
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (temporaries[i].empty()) {
            continue;
        }
        struct stat info {};
        if (::lstat(paths[i].c_str(), &info) == 0) {
            replacedOne[i] = true;
            previous[i] = temporaries[i] + ".previous";
            if (::link(paths[i].c_str(), previous[i].c_str()) != 0) {
                previous[i].clear();
            }
        }
        if (calls().rename(temporaries[i].c_str(), paths[i].c_str()) == 0) {
            temporaries[i].clear();
            if (written != nullptr) {
                *written = i + 1;
            }
            continue;
        }
        // Both or neither: the ones already in place go back to what they were, still under
        // the lock. One that cannot is named, with where its old content is.
        const int saved = errno;
        std::string kept;
        for (std::size_t j = 0; j < i; ++j) {
            if (!(*bytes)[j]) {
                continue;
            }
            // One that stood there but could not be kept under a second name cannot go back.
            const bool undone = !previous[j].empty() ? calls().rename(previous[j].c_str(), paths[j].c_str()) == 0
                                                     : !replacedOne[j] && ::unlink(paths[j].c_str()) == 0;
            if (undone) {
                previous[j].clear();
            } else {
                kept += "; " + paths[j] + " is the new one" +
                        (previous[j].empty() ? std::string(" (the old one could not be kept to put back)")
                                             : " (" + std::string(std::strerror(errno)) +
                                                   " putting it back), the old one is kept as " + previous[j]);
                previous[j].clear();  // kept for the player: not removed
            }
        }
        removeTemporaries();
        dropPrevious();
        syncFolder(folder);
        if (written != nullptr) {
            *written = 0;
        }
        errno = saved;
        return fail(paths[i] + ": " + std::strerror(saved) + (kept.empty() ? nothingWritten : kept));
    }
    dropPrevious();
    syncFolder(folder);
    return true;
}

namespace {

// The set-aside names of a record, in the order they are taken.
constexpr int kMostSetAside = 99;
std::string setAsideName(const std::string& path, int n) {
    return path + ".set-aside" + (n == 1 ? std::string() : "." + std::to_string(n));
}

}  // namespace

std::string setAsideRecord(const std::string& path) {
    for (int n = 1; n <= kMostSetAside; ++n) {
        const std::string aside = setAsideName(path, n);
        struct stat info {};
        if (::lstat(aside.c_str(), &info) == 0) {
            continue;
        }
        // link and unlink: never over a name that appeared meanwhile.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno != EEXIST) {
            return std::string();
        }
    }
    return std::string();
}

std::string restoreSetAside(const std::string& path, std::size_t maxBytes,
                            const std::function<bool(const std::string& content)>& wanted) {
    for (int n = 1; n <= kMostSetAside; ++n) {
        const std::string aside = setAsideName(path, n);
        const std::optional<std::string> content = readRecord(aside, maxBytes);
        if (!content || !wanted(*content)) {
            continue;
        }
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && setAsideRecord(path).empty()) {
            return std::string();
        }
        // link and unlink, as setAsideRecord: never over a record that appeared meanwhile.
        if (::link(aside.c_str(), path.c_str()) != 0) {
            return std::string();
        }
        ::unlink(aside.c_str());
        return aside;
    }
    return std::string();
}

std::string fileBesideLevel(const std::string& levelFile, const std::string& extension) {
    const std::string dae = ".dae";
    if (levelFile.size() > dae.size() && levelFile.compare(levelFile.size() - dae.size(), dae.size(), dae) == 0) {
        return levelFile.substr(0, levelFile.size() - dae.size()) + extension;
    }
    return levelFile + extension;
}

}  // namespace quarn::trial
