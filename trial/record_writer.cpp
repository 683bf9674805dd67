/*
 * Runs queued write requests one at a time, in order, on a worker thread started in the
 * constructor. submit appends under the mutex and wakes the worker. The worker pops a request,
 * marks itself busy and runs the request unlocked, then signals idle so that finish and pending
 * see it done.
 */
#include "trial/record_writer.h"

#include <utility>

#include "trial/record_file.h"

namespace quarn::trial {

RecordWriter::RecordWriter() : thread([this]() { work(); }) {}

RecordWriter::~RecordWriter() {
    // A write waiting for a lock another copy holds would keep the game from ending.
    stopWaitingForLocks(true);
    {
        const std::lock_guard<std::mutex> hold(guard);
        // With the queue cleared and stopping set, the worker breaks out at its next wait; a
        // request already under way runs to its end before join returns.
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    thread.join();
    stopWaitingForLocks(false);
}

void RecordWriter::submit(Request request) {
    {
        const std::lock_guard<std::mutex> hold(guard);
        queue.push_back(std::move(request));
    }
    wake.notify_one();
}

bool RecordWriter::finish(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> hold(guard);
    return idle.wait_for(hold, bound, [this]() { return queue.empty() && !busy; });
}

std::size_t RecordWriter::pending() const {
    const std::lock_guard<std::mutex> hold(guard);
    return queue.size() + (busy ? 1u : 0u);
}

void RecordWriter::work() {
    std::unique_lock<std::mutex> hold(guard);
    while (true) {
        wake.wait(hold, [this]() { return stopping || !queue.empty(); });
        if (stopping) {
            break;
        }
        Request request = std::move(queue.front());
        queue.pop_front();
        busy = true;
        // The write itself runs unlocked: submit and pending answer the game meanwhile.
        hold.unlock();
        request();
        request = nullptr;
        hold.lock();
        busy = false;
        idle.notify_all();
    }
    busy = false;
    idle.notify_all();
}

}  // namespace quarn::trial
