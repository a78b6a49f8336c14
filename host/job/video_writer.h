// The flight as a video file, written with FFmpeg's libraries: by default WebM holding
// VP9 pictures and the alert sound as an Opus track. WebM with VP9 and Opus plays from a
// plain file in every current browser, needs no patent licence, keeps a still panel small
// and is the cheapest of the three to encode in real-time mode (tools/job_figures.sh
// compares them); AV1 (SVT-AV1, in WebM) and H.264 (x264, in MP4) can be asked for.
//
// Pictures are encoded as they come and kept as packets (a panel that mostly stands still
// compresses to a few megabytes); the sound is encoded once its recording is complete, and
// then both tracks are written interleaved by time.
//
// The video is at most 1280 pixels wide by default, a panel's picture scaled to fit: the
// VP9 encoder holds about 2 kB per 16 x 16 block of picture (some 170 MB at 1920 x 1080,
// half that at 1280 x 720), and a page shows the video at about that width anyway. The
// scaling and conversion are our own (video_picture.h), done again only where the panel
// was drawn.
#pragma once

#include "png_writer.h"
#include "video_picture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace job {

enum class VideoCodec { VP9, AV1, H264 };

// How a codec is asked for (its name in options), how it is shown to people, the FFmpeg
// encoder it takes, the container it goes in and that container's file name extension.
struct VideoCodecInfo {
    VideoCodec codec;
    const char* name;
    const char* shown;
    const char* encoder;
    const char* container;
    const char* extension;
};
const VideoCodecInfo& codec_info(VideoCodec codec);
// The codec of that name, or nullptr.
const VideoCodecInfo* find_codec(std::string_view name);
// Every codec, for option help and comparisons.
std::span<const VideoCodecInfo> video_codecs();

struct VideoSettings {
    double frame_rate = 2;
    int max_width = 1280;      // a wider panel is scaled down to this
    int quality = 32;          // VP9's constant-quality level, 0 (best) to 63; the other codecs
                               // take their own equivalent (video_writer.cpp)
    int keyframe_seconds = 10; // a seek lands at most this far from a full picture
    VideoCodec codec = VideoCodec::VP9;
};

class VideoWriter {
public:
    // A video of pictures of the panel's size. Throws std::runtime_error when FFmpeg here
    // lacks the codec's encoder or refuses the size.
    VideoWriter(int panel_width, int panel_height, const VideoSettings& settings);
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    int width() const;
    int height() const;
    // Bytes of one picture as the encoder takes it: planar YUV 4:2:0.
    std::size_t picture_bytes() const;
    // Scales a picture of the panel to the video's size and converts it into `picture`
    // (picture_bytes() long): all of it, or only the areas drawn since the last picture.
    // Needs nothing add_frame uses, so the two may run on two threads; each on one thread
    // at a time.
    void convert(const PixelView& pixels, std::span<std::uint8_t> picture);
    void convert(const PixelView& pixels, std::span<const VideoPicture::Area> drawn, std::span<std::uint8_t> picture);
    // Encodes the next converted picture; it shows for 1/frame_rate seconds.
    void add_frame(std::span<const std::uint8_t> picture);
    // Ends the pictures, encodes the sound track from a PCM WAV file (none when the path is
    // empty or the file holds no samples) and writes the file in the codec's container;
    // throws std::runtime_error naming the problem.
    void write(const std::string& path, const std::string& sound_path);

    std::size_t frame_count() const;
    // Bytes of encoded pictures held for the file.
    std::size_t encoded_bytes() const;

    static constexpr const char* SOUND_CODEC = "libopus";

private:
    struct Encoding;
    std::unique_ptr<Encoding> encoding_;
};

} // namespace job
