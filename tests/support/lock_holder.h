// Another copy of the game in a test: a child process that takes the data folder's record
// lock (the lock file every record write takes) and holds it from its start until the test
// tells it to let go, or goes. Owned by the test that needs a held lock.
#pragma once

#include <sys/types.h>

#include <string>

namespace quarn::test {

class LockHolder {
public:
    // Returns once the child holds the lock (holds()) or could not take it.
    explicit LockHolder(const std::string& lockFile);
    ~LockHolder() { letGo(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool holds() const { return holding; }
    // The child lets go of the lock and ends; idempotent.
    void letGo();

private:
    int held[2] = {-1, -1};
    int release[2] = {-1, -1};
    pid_t child = -1;
    bool holding = false;
};

}  // namespace quarn::test
