/*
 * Hands the panel's drawn areas from the caller's thread to one worker thread that encodes them.
 * submit and frame copy the changed rectangles into staged_ and queue them under the mutex. run
 * swaps the queue out and copies those areas into working_. It then encodes changes, a key frame
 * on request and PNGs on request outside the lock. Every result is delivered on the worker thread,
 * through ready_ and the PNG callbacks alike.
 */
#include "picture_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace live {

PictureStream::PictureStream(int width, int height, std::function<void(Encoded)> ready)
    : width_(width), height_(height), ready_(std::move(ready)), staged_(static_cast<std::size_t>(width) * height),
      working_(staged_.size()), encoder_(width, height), thread_([this] { run(); }) {}

PictureStream::~PictureStream() {
    {
        std::lock_guard lock(mutex_);
        // Setting stopping_ under the lock keeps the wake-up from being missed; once run sees it,
        // run returns without encoding areas still queued.
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void PictureStream::copy_areas(const std::uint32_t* from, int from_stride, std::uint32_t* to,
                               std::span<const FrameEncoder::Area> areas) const {
    for (const FrameEncoder::Area& area : areas) {
        // Each rectangle is clipped to the picture, and the far edge is clamped to the near one,
        // so an empty or negative width copies nothing: x -5 with width 20 in a 100-wide picture
        // copies columns 0 to 14.
        const int x0 = std::clamp(area.x, 0, width_), x1 = std::clamp(area.x + area.width, x0, width_);
        const int y0 = std::clamp(area.y, 0, height_), y1 = std::clamp(area.y + area.height, y0, height_);
        for (int y = y0; y < y1; ++y) {
            std::memcpy(to + static_cast<std::ptrdiff_t>(y) * width_ + x0, from + static_cast<std::ptrdiff_t>(y) * from_stride + x0,
                        static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
        }
    }
}

void PictureStream::submit(const job::PixelView& picture, std::span<const FrameEncoder::Area> drawn) {
    // A picture of another size is ignored, since staged_ was sized once for width_ by height_.
    if (drawn.empty() || picture.width != width_ || picture.height != height_) return;
    {
        std::lock_guard lock(mutex_);
        // stride is in bytes; dividing by 4 turns it into a count of 32-bit pixels.
        copy_areas(reinterpret_cast<const std::uint32_t*>(picture.data), picture.stride / 4, staged_.data(), drawn);
        // Areas accumulate until the worker takes them, so several submits between its wake-ups
        // are encoded together from the newest pixels.
        staged_areas_.insert(staged_areas_.end(), drawn.begin(), drawn.end());
    }
    wake_.notify_one();
}

void PictureStream::frame(const job::FlightFrame& frame) {
    const job::PanelPicture& picture = job::picture_of(frame);
    submit(picture.pixels, job::drawn_areas_as<FrameEncoder::Area>(picture));
}

void PictureStream::request_key() {
    {
        std::lock_guard lock(mutex_);
        key_wanted_ = true;
    }
    wake_.notify_one();
}

void PictureStream::request_png(std::function<void(Png)> done) {
    {
        std::lock_guard lock(mutex_);
        png_wanted_.push_back(std::move(done));
    }
    wake_.notify_one();
}

void PictureStream::run() {
    for (;;) {
        std::vector<FrameEncoder::Area> areas;
        std::vector<std::function<void(Png)>> pngs;
        bool key = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !staged_areas_.empty() || key_wanted_ || !png_wanted_.empty(); });
            if (stopping_) return;
            areas.swap(staged_areas_);
            // The copy is made under the lock so working_ never holds half of a submit; encoding
            // then reads working_ without the lock.
            copy_areas(staged_.data(), width_, working_.data(), areas);
            key = std::exchange(key_wanted_, false);
            pngs.swap(png_wanted_);
        }
        // A picture that cannot be encoded (out of memory, say) stops nothing: the encoder
        // keeps its last picture until a change is encoded, so the same tiles go out with
        // the next one; a PNG file asked for comes back empty.
        try {
            if (!areas.empty()) {
                std::vector<std::uint8_t> changes = encoder_.changes(working_.data(), width_, areas);
                if (!changes.empty()) {
                    // The cached PNG is dropped only when changes go out, so repeated PNG requests
                    // between changes share one encoding.
                    png_.reset();
                    ready_({FrameKind::CHANGES, std::make_shared<const std::string>(changes.begin(), changes.end())});
                }
            }
            if (key) {
                const std::vector<std::uint8_t> whole = encoder_.key();
                ready_({FrameKind::KEY, std::make_shared<const std::string>(whole.begin(), whole.end())});
            }
            if (!pngs.empty() && !png_) {
                const job::PixelView view{reinterpret_cast<const std::uint8_t*>(working_.data()), width_, height_, width_ * 4};
                png_ = std::make_shared<const std::vector<std::uint8_t>>(job::encode_png(view, 0, 0, width_, height_));
            }
        } catch (const std::exception&) {
            png_.reset();
        }
        // After a failed encoding png_ has been reset, so each waiting callback gets null.
        for (const auto& done : pngs) done(png_);
    }
}

} // namespace live
