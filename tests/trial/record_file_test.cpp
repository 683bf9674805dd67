// Replacing a record whose folder's lock file cannot be used: the failure names the lock
// file and why, not the record, and nothing is written or followed.
#include "trial/record_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "trial/best_time.h"
#include "trial/ghost_file.h"

namespace quarn::trial {
namespace {

namespace fs = std::filesystem;

TEST(RecordFileTest, ALockFileThatCannotBeUsedIsNamedInTheFailure) {
    char pattern[] = "/tmp/quarn_record_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string record = folder + "/best_time";
    const std::string lock = folder + "/.lock";
    struct LockCase {
        const char* kind;    // what stands in the lock file's place
        const char* reason;  // after "<lock>: "
    };
    const LockCase cases[] = {
        {"folder", "a folder, not a lock file"},
        {"fifo", "not a regular file, not a lock file"},
        {"link", "a symbolic link, not a lock file"},
        {"held", "held by another copy of the game for over a second"},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(lock);
        const std::string kind = c.kind;
        int holder = -1;
        if (kind == "folder") {
            fs::create_directories(lock);
        } else if (kind == "fifo") {
            ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0);
        } else if (kind == "link") {
            fs::create_symlink("/dev/zero", lock);
        } else {
            holder = open(lock.c_str(), O_RDWR | O_CREAT, 0644);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(flock(holder, LOCK_EX), 0);
        }
        std::string why;
        const bool written = replaceRecord(record, [](const std::optional<std::string>&) {
            return std::optional<std::string>("12.000\n");
        }, &why);
        EXPECT_FALSE(written);
        EXPECT_EQ(why, lock + ": " + c.reason);
        EXPECT_FALSE(fs::exists(record));
        if (holder >= 0) {
            close(holder);
        }
    }

    // A usable lock file: written, and no failure to name.
    fs::remove_all(lock);
    std::string why;
    EXPECT_TRUE(replaceRecord(record, [](const std::optional<std::string>&) {
        return std::optional<std::string>("12.000\n");
    }, &why));
    EXPECT_EQ(why, "");
    fs::remove_all(folder);
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file a descriptor is open on, as the kernel names it.
std::string pathOf(int fd) {
    std::error_code ignored;
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored).string();
}

// The system's calls, seen: each fsync and rename in order, and any of them made to fail.
class SeenCalls {
public:
    SeenCalls() {
        setRecordCalls({[this](int fd) {
                            seen.push_back("fsync " + pathOf(fd));
                            if (failFsync > 0 && --failFsync == 0) {
                                errno = ENOSPC;
                                return -1;
                            }
                            return ::fsync(fd);
                        },
                        [this](const char* from, const char* to) {
                            seen.push_back(std::string("rename ") + from + " " + to);
                            if (std::find(failRenames.begin(), failRenames.end(), ++renames) != failRenames.end()) {
                                errno = EIO;
                                return -1;
                            }
                            return ::rename(from, to);
                        }});
    }
    ~SeenCalls() {
        setRecordCalls({[](int fd) { return ::fsync(fd); },
                        [](const char* from, const char* to) { return ::rename(from, to); }});
    }
    std::vector<std::string> seen;
    int failFsync = 0;              // the nth fsync fails with ENOSPC (0: none)
    std::vector<int> failRenames;   // these renames (1-based) fail with EIO
    int renames = 0;
};

class RecordPairTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_record_XXXXXX";
        folder = mkdtemp(pattern);
        best = folder + "/best_time";
        ghost = folder + "/ghost_track1";
    }
    void TearDown() override { fs::remove_all(folder); }

    // A run whose clock kept `steps` steps.
    static RunRecord runOf(uint32_t steps) {
        RunRecord run;
        run.poses.resize(size_t{steps} + 1);
        run.actions.assign(steps, actionBit(Action::WalkForward));
        run.finishStep = steps;
        run.clockStartStep = 1;
        return run;
    }
    // Records a win of `steps` with its ghost; the line on standard error.
    std::string win(uint32_t steps) {
        BestTime record(best, kTrack, ghost, false);
        const RunRecord run = runOf(steps);
        testing::internal::CaptureStderr();
        record.record(steps, &run);
        return testing::internal::GetCapturedStderr();
    }
    // The steps of the ghost on disk, and of the best on disk; 0 for none.
    uint32_t ghostSteps() const {
        const std::optional<GhostRun> run = readGhostFile(ghost, TrackIdentity{0, kTrack}, nullptr);
        return run ? run->record.keptSteps() : 0;
    }
    uint32_t bestSteps() const {
        const BestTime onDisk(best, kTrack, std::string(), false);
        return onDisk.hasBest() ? onDisk.bestSteps() : 0;
    }

    static constexpr uint64_t kTrack = 0x00c0ffee12345678ull;
    std::string folder;
    std::string best;
    std::string ghost;
};

// Each new record's data is synced before it is renamed into place, and the folder after the
// last rename, so a crash leaves the old records or the new, each whole.
TEST_F(RecordPairTest, TheDataIsSyncedBeforeEachRenameAndTheFolderAfterThem) {
    SeenCalls calls;
    win(600);
    ASSERT_EQ(bestSteps(), 600u);
    std::vector<std::string> synced;
    size_t lastRename = 0;
    int renamed = 0;
    for (size_t i = 0; i < calls.seen.size(); ++i) {
        const std::string& call = calls.seen[i];
        if (call.rfind("fsync ", 0) == 0) {
            synced.push_back(call.substr(6));
            continue;
        }
        const std::string from = call.substr(7, call.find(' ', 7) - 7);
        EXPECT_NE(std::find(synced.begin(), synced.end(), from), synced.end())
            << call << ": renamed before its data was synced";
        lastRename = i;
        ++renamed;
    }
    EXPECT_EQ(renamed, 2);
    bool folderSynced = false;
    for (size_t i = lastRename + 1; i < calls.seen.size(); ++i) {
        folderSynced = folderSynced || calls.seen[i] == "fsync " + fs::canonical(folder).string();
    }
    EXPECT_TRUE(folderSynced) << "the folder is not synced after the renames";
}

// The best and its ghost are one decision in every failure: the pair on disk stays the old
// pair (the ghost the best's run), and the line says what was kept.
TEST_F(RecordPairTest, AFailureBetweenTheTwoRecordsLeavesTheOldPairAndSaysSo) {
    struct PairFailure {
        const char* name;
        int failFsync;
        std::vector<int> failRenames;
        const char* said;  // in the line
    };
    const PairFailure failures[] = {
        // The disk fills while the second is written: nothing has replaced anything yet.
        {"second write", 2, {}, "No space left on device; none was written"},
        // The second rename fails: the first goes back by a rename.
        {"second rename", 0, {2}, "Input/output error; none was written"},
    };
    for (const PairFailure& f : failures) {
        SCOPED_TRACE(f.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        win(900);
        ASSERT_EQ(bestSteps(), 900u);
        ASSERT_EQ(ghostSteps(), 900u);
        const std::string oldGhost = contentOf(ghost);
        std::string line;
        {
            SeenCalls calls;
            calls.failFsync = f.failFsync;
            calls.failRenames = f.failRenames;
            line = win(600);
        }
        EXPECT_EQ(bestSteps(), 900u);
        EXPECT_TRUE(contentOf(ghost) == oldGhost) << "the old ghost is gone";
        EXPECT_NE(line.find(f.said), std::string::npos) << line;
        EXPECT_NE(line.find("kept until the game ends"), std::string::npos) << line;
        // No temporary or second name left beside them.
        int files = 0;
        for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            ++files;
        }
        EXPECT_EQ(files, 3) << "best, ghost and the lock file only";
    }

    // The second rename fails and so does putting the first back: the line names the new
    // ghost and where the old one is kept, and nothing is lost.
    fs::remove_all(folder);
    fs::create_directories(folder);
    win(900);
    const std::string oldGhost = contentOf(ghost);
    std::string line;
    {
        SeenCalls calls;
        calls.failRenames = {2, 3};
        line = win(600);
    }
    const size_t kept = line.find("the old one is kept as ");
    ASSERT_NE(kept, std::string::npos) << line;
    const std::string keptAs = line.substr(kept + 23, line.find_first_of(";\n", kept + 23) - kept - 23);
    EXPECT_TRUE(contentOf(keptAs) == oldGhost) << keptAs;
    EXPECT_NE(line.find(ghost + " is the new one"), std::string::npos) << line;
}

}  // namespace
}  // namespace quarn::trial
