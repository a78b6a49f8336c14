/*
 * Moves filled pictures from the calling thread to one worker thread through a fixed set of
 * equal-sized byte buffers, passing buffer indices between a free list and a queued list. The
 * constructor allocates the buffers and starts the worker. submit takes a free index, lets the
 * caller fill that buffer without holding the lock, then queues it. work consumes queued buffers
 * in order, also without the lock, and frees each one afterwards. One mutex and one condition
 * variable guard all shared state, and every change notifies all waiters; a consumer exception is
 * kept in failure_ until submit or finish rethrows it.
 */
#include "picture_queue.h"

#include <stdexcept>
#include <utility>

namespace job {

PictureQueue::PictureQueue(std::size_t picture_bytes, int slots, Consumer consume) : consume_(std::move(consume)) {
    if (picture_bytes == 0 || slots <= 0) throw std::invalid_argument("picture queue: no room for a picture");
    slots_.resize(static_cast<std::size_t>(slots));
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        slots_[slot].resize(picture_bytes);
        free_.push_back(slot);
    }
    worker_ = std::thread(&PictureQueue::work, this);
}

// Clearing queued_ makes the worker exit after the picture it holds, instead of working through
// the backlog.
PictureQueue::~PictureQueue() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queued_.clear();
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Called with the mutex held. The first call after a failure rethrows it and sets stopping_, so
// every later call throws logic_error instead.
void PictureQueue::rethrow_failure() {
    if (failure_) {
        stopping_ = true;
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
    if (stopping_) throw std::logic_error("picture queue: a picture after the worker stopped");
}

void PictureQueue::submit(const Filler& fill) {
    std::size_t slot;
    {
        std::unique_lock lock(mutex_);
        // Failure and stopping also end the wait, so submit cannot block for ever once the worker
        // has gone.
        changed_.wait(lock, [this] { return !free_.empty() || failure_ || stopping_; });
        rethrow_failure();
        slot = free_.front();
        free_.pop_front();
    }
    try {
        // The slot is on neither list while it is filled, so this call alone owns it while the
        // worker consumes other slots.
        fill(slots_[slot]);
    } catch (...) {
        const std::lock_guard lock(mutex_);
        // A failed fill returns the slot to the free list, so no slot is lost.
        free_.push_back(slot);
        throw;
    }
    {
        const std::lock_guard lock(mutex_);
        queued_.push_back(slot);
    }
    changed_.notify_all();
}

void PictureQueue::finish() {
    {
        std::unique_lock lock(mutex_);
        // consuming_ is needed because the worker pops a slot before it consumes it, so an empty
        // queue alone does not mean the last picture is done.
        changed_.wait(lock, [this] { return (queued_.empty() && !consuming_) || failure_; });
        // After a failure the worker has already returned, so there is nothing to stop.
        if (!failure_) stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    const std::lock_guard lock(mutex_);
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void PictureQueue::work() {
    for (;;) {
        std::size_t slot;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queued_.empty() || stopping_; });
            // Stopping with an empty queue ends the thread. Anything still queued when stopping_
            // is set is consumed first.
            if (queued_.empty()) return;
            slot = queued_.front();
            queued_.pop_front();
            consuming_ = true;
        }
        try {
            consume_(slots_[slot]);
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
            consuming_ = false;
            // After a failure the worker drops the pictures still waiting and returns.
            queued_.clear();
            changed_.notify_all();
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            consuming_ = false;
            free_.push_back(slot);
        }
        changed_.notify_all();
    }
}

} // namespace job
