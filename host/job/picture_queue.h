// Hands pictures from the drawing thread to a worker thread that encodes them, so drawing
// the next frame and encoding the last run on two cores at once. The queue holds a few
// picture-sized slots; submit waits while every slot is still in use.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace job {

class PictureQueue {
public:
    using Filler = std::function<void(std::span<std::uint8_t>)>;
    using Consumer = std::function<void(std::span<const std::uint8_t>)>;

    // Starts the worker; `consume` runs on it for every picture, in order.
    PictureQueue(std::size_t picture_bytes, int slots, Consumer consume);
    // Stops the worker; pictures still waiting are dropped.
    ~PictureQueue();
    PictureQueue(const PictureQueue&) = delete;
    PictureQueue& operator=(const PictureQueue&) = delete;

    // Lets `fill` write the next picture into a free slot, on the calling thread, and
    // queues it. Rethrows, once, what the worker threw; after that no picture is taken.
    void submit(const Filler& fill);
    // Waits until the worker has consumed every queued picture and stops it; rethrows
    // what it threw.
    void finish();

private:
    void work();
    void rethrow_failure();

    Consumer consume_;
    std::vector<std::vector<std::uint8_t>> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::size_t> free_, queued_;
    bool consuming_ = false; // the worker holds a picture
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread worker_;
};

} // namespace job
