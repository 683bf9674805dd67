/*
 * Forks a child that takes an exclusive flock on the lock file and reports this through the held
 * pipe, while the parent blocks reading that report. letGo writes to the release pipe, reaps the
 * child and closes every pipe end.
 */
#include "tests/support/lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarn::test {

LockHolder::LockHolder(const std::string& lockFile) {
    if (pipe(held) != 0 || pipe(release) != 0) {
        return;
    }
    child = fork();
    if (child == 0) {
        // Only the parent writes to release: its end closing (the parent gone) lets go too.
        close(release[1]);
        close(held[0]);
        const int lock = open(lockFile.c_str(), O_RDWR | O_CREAT, 0644);
        char signal = 'h';
        if (lock < 0 || flock(lock, LOCK_EX) != 0 || write(held[1], &signal, 1) != 1) {
            _exit(1);
        }
        // Until the parent writes, or goes.
        const ssize_t ignored = read(release[0], &signal, 1);
        (void)ignored;
        _exit(0);
    }
    char signal = 0;
    holding = child > 0 && read(held[0], &signal, 1) == 1;
}

void LockHolder::letGo() {
    if (child > 0) {
        const char signal = 'r';
        const ssize_t ignored = write(release[1], &signal, 1);
        (void)ignored;
        int status = 0;
        // Waiting for the child means its lock is gone when letGo returns. The descriptor holding
        // the flock is opened only in the child, so it closes when the child exits.
        waitpid(child, &status, 0);
        child = -1;
    }
    for (int* ends : {held, release}) {
        for (int i = 0; i < 2; ++i) {
            if (ends[i] >= 0) {
                close(ends[i]);
                ends[i] = -1;
            }
        }
    }
    holding = false;
}

}  // namespace quarn::test
