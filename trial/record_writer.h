// The writer of the player's records: takes whole write requests (a best time with its ghost
// and splits, a segments file) in the order they are made and does them on a thread of its
// own, so that a record lock another copy of the game holds, or a slow sync of the disk, never
// stops a step or a frame. Owned by start-up for the game's whole life; the records hand it
// their writes (trial/best_time.h, trial/segment_bests.h) and read back how each went.
//
// A request is a plain function that does the whole write (lock, read again, decide, write,
// sync, rename) and posts its own outcome where its record reads it; the writer knows no file.
// Requests never run at once, and run in the order they were made. Quitting waits for what is
// queued with a bound (finish); the destructor drops the requests not begun, makes a write
// waiting for a lock give up (trial/record_file.h: stopWaitingForLocks) and joins the thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quarn::trial {

// How long a write on the writer's thread waits for a lock another copy of the game holds:
// the game does not wait with it, so far longer than on the game's own thread, and a copy
// that holds the lock for a moment never costs a record; one stuck longer fails the write,
// said on standard error and on the card.
constexpr std::chrono::milliseconds kWriterLockWait(30000);

class RecordWriter {
public:
    using Request = std::function<void()>;

    RecordWriter();
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Queues a write behind those already queued; returns at once.
    void submit(Request request);
    // Waits until every request queued so far is done, at most `bound`. True when none is left.
    bool finish(std::chrono::milliseconds bound);
    // Requests queued or under way.
    std::size_t pending() const;

private:
    void work();

    mutable std::mutex guard;
    std::condition_variable wake;  // a request came, or the writer is to stop
    std::condition_variable idle;  // a request is done
    std::deque<Request> queue;
    bool busy = false;      // a request is under way
    bool stopping = false;
    // Last: started once everything it uses is made.
    std::thread thread;
};

}  // namespace quarn::trial
