// Replacing a record whose folder's lock file cannot be used: the failure names the lock
// file and why, not the record, and nothing is written or followed.
#include "trial/record_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
}  // namespace quarn::trial
