// The hand-over between the drawing and the encoding thread: every picture arrives whole
// and in order, and a failure on the worker reaches the drawing thread instead of being
// lost or hanging the job.
#include "picture_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace {

void fill_with(std::span<std::uint8_t> slot, std::uint8_t value) {
    for (std::uint8_t& byte : slot) byte = value;
}

TEST(PictureQueue, EveryPictureArrivesWholeAndInOrder) {
    std::vector<int> seen;
    {
        job::PictureQueue queue(4096, 2, [&seen](std::span<const std::uint8_t> picture) {
            for (const std::uint8_t byte : picture) {
                if (byte != picture[0]) throw std::logic_error("a picture arrived half written");
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // slower than the drawing
            seen.push_back(picture[0]);
        });
        for (int i = 0; i < 50; ++i) queue.submit([i](std::span<std::uint8_t> slot) { fill_with(slot, static_cast<std::uint8_t>(i)); });
        queue.finish();
    }
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TEST(PictureQueue, AWorkersFailureReachesTheDrawingThreadOnce) {
    job::PictureQueue queue(16, 2, [](std::span<const std::uint8_t> picture) {
        if (picture[0] == 3) throw std::runtime_error("the encoder ran out of room");
    });
    std::string failure;
    int submitted = 0;
    try {
        for (; submitted < 1000; ++submitted) {
            queue.submit([submitted](std::span<std::uint8_t> slot) { fill_with(slot, static_cast<std::uint8_t>(submitted)); });
        }
        queue.finish();
    } catch (const std::runtime_error& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure, "the encoder ran out of room");
    EXPECT_LT(submitted, 1000); // the drawing stopped soon after
    EXPECT_THROW(queue.submit([](std::span<std::uint8_t>) {}), std::logic_error);
}

TEST(PictureQueue, AFillThatThrowsGivesItsSlotBack) {
    std::atomic<int> consumed = 0;
    job::PictureQueue queue(16, 1, [&consumed](std::span<const std::uint8_t>) { ++consumed; });
    EXPECT_THROW(queue.submit([](std::span<std::uint8_t>) { throw std::runtime_error("drawing failed"); }), std::runtime_error);
    queue.submit([](std::span<std::uint8_t> slot) { fill_with(slot, 1); }); // would wait forever without its slot
    queue.finish();
    EXPECT_EQ(consumed, 1);
}

TEST(PictureQueue, StoppingWithPicturesWaitingDoesNotHang) {
    std::atomic<int> consumed = 0;
    {
        job::PictureQueue queue(16, 3, [&consumed](std::span<const std::uint8_t>) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++consumed;
        });
        for (int i = 0; i < 3; ++i) queue.submit([](std::span<std::uint8_t>) {});
    } // an error elsewhere ended the job: the queue goes without finish()
    EXPECT_LE(consumed, 3);
}

TEST(PictureQueue, RefusesAQueueWithoutRoom) {
    EXPECT_THROW(job::PictureQueue(0, 2, [](std::span<const std::uint8_t>) {}), std::invalid_argument);
    EXPECT_THROW(job::PictureQueue(16, 0, [](std::span<const std::uint8_t>) {}), std::invalid_argument);
}

} // namespace
