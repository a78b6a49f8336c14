// The panel's pictures for pages, encoded on a thread of their own, so that the thread
// that runs the host and serves the pages only draws and copies what it drew: comparing
// and compressing changes, key pictures for pages that have none and PNG files all
// happen here.
//
// What was drawn is copied at once; while the stream's thread is still busy, what is drawn
// meanwhile waits as one picture (the areas drawn, merged), so a slow moment costs a
// picture, never a backlog. Encoded pictures come out in the order they were drawn: a
// key picture holds everything whose changes came out before it.
//
// The stream is the live panel's sink of the flight (panel_flight.h): each frame's picture
// goes in as it is drawn.
#pragma once

#include "drawn_cockpit.h"
#include "frame_codec.h"
#include "panel_flight.h"
#include "png_writer.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace live {

class PictureStream : public job::FlightSink {
public:
    using Message = std::shared_ptr<const std::string>;
    using Png = std::shared_ptr<const std::vector<std::uint8_t>>;
    struct Encoded {
        FrameKind kind;
        Message message; // as frame_codec.h lays it out
    };

    // `ready` receives each encoded picture, on the stream's thread.
    PictureStream(int width, int height, std::function<void(Encoded)> ready);
    // Finishes what is under way and stops; nothing more is handed to `ready`.
    ~PictureStream() override;
    PictureStream(const PictureStream&) = delete;
    PictureStream& operator=(const PictureStream&) = delete;

    // The areas of `picture` (0x00RRGGBB pixels of the panel's size) drawn since the last
    // call.
    void submit(const job::PixelView& picture, std::span<const FrameEncoder::Area> drawn);
    // Submits the areas of the frame's picture drawn again for it.
    void frame(const job::FlightFrame& frame) override;
    // Pictures go out as they are drawn: nothing waits for the end of a flight.
    void finish(const job::Cockpit&) override {}
    // A key picture, after the changes of everything submitted so far; requests made
    // while one is waiting are answered by the same picture.
    void request_key();
    // The latest picture as a PNG file, handed to `done` on the stream's thread.
    void request_png(std::function<void(Png)> done);

private:
    void run();
    // Copies the areas' pixels from one whole picture to another of the panel's size.
    void copy_areas(const std::uint32_t* from, int from_stride, std::uint32_t* to, std::span<const FrameEncoder::Area> areas) const;

    const int width_, height_;
    std::function<void(Encoded)> ready_;

    std::mutex mutex_;
    std::condition_variable wake_;
    // Under the mutex: the latest picture whole, what was drawn in it since the stream's
    // thread last took it, and what pages asked for.
    std::vector<std::uint32_t> staged_;
    std::vector<FrameEncoder::Area> staged_areas_;
    bool key_wanted_ = false;
    std::vector<std::function<void(Png)>> png_wanted_;
    bool stopping_ = false;

    // The stream's thread's own: the picture it encodes from, the encoder, the last PNG.
    std::vector<std::uint32_t> working_;
    FrameEncoder encoder_;
    Png png_;
    std::thread thread_; // last: starts once everything above is in place
};

} // namespace live
