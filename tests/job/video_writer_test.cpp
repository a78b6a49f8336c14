// The flight's video: a WebM file that FFmpeg reads back with a VP9 picture track of the
// right size and length, showing the panel's colours where the panel had them, and an
// Opus track carrying the recorded sound.
#include "video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A PCM WAV file: 16-bit mono at `rate`, silence with a 1 kHz tone from `tone_from` to
// `tone_to` seconds.
void write_wave(const fs::path& path, int rate, double seconds, double tone_from, double tone_to) {
    // Truncates toward zero, so 22050 Hz for 3 s gives 66150 frames and 0 s gives a file with a
    // header and no samples.
    const auto frames = static_cast<std::uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", the 24-byte fmt chunk
    // and the 8-byte data header (36 in all), plus 2 bytes per mono 16-bit frame.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // The fmt chunk is 16 bytes: format 1 (integer PCM), one channel, the rate, bytes per second
    // (rate × 2), block align 2 and 16 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const bool sounding = t >= tone_from && t < tone_to;
        // Amplitude 12000 of 32767 is about 0.37 of full scale, so the sine's RMS is about 0.26
        // once decoded to floats, well above the 0.1 the sound check asks for; the signed value is
        // cast to unsigned only to keep its bit pattern for writing.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(sounding ? 12000 * std::sin(2 * M_PI * 1000 * t) : 0)));
    }
}

// A panel picture: dark grey with a red square whose left edge moves with the frame.
struct Picture {
    int width, height;
    std::vector<std::uint32_t> pixels;
    // The fill value is the dark grey background, and every pixel is 4 bytes.
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0x202020) {}
    void square(int left, int top, int side, std::uint32_t colour) {
        for (int y = top; y < top + side; ++y) {
            // Nothing clips here, so callers keep the square inside the picture: the last test
            // frame's square spans x 130 to 169 of 320.
            for (int x = left; x < left + side; ++x) pixels[static_cast<std::size_t>(y) * width + x] = colour;
        }
    }
    // The row stride is width × 4 bytes, for example 1280 for a 320-wide picture, since the rows
    // are packed with no padding.
    job::PixelView view() const { return {reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height, width * 4}; }
};

// What FFmpeg reads back of a file.
struct ReadBack {
    struct Track {
        AVCodecID codec;
        int width = 0, height = 0, sample_rate = 0;
        double seconds = 0;
    };
    std::vector<Track> tracks;
    std::vector<std::vector<std::uint8_t>> luma;  // each decoded picture's Y plane, packed
    std::vector<std::vector<std::uint8_t>> red;   // its V plane (red difference), packed
    std::vector<float> sound;                     // decoded samples, first channel
    double sound_rate = 0;
};

// Opens the file, opens a decoder for each stream, decodes every packet and then flushes each
// decoder, collecting the pictures' planes and the first sound channel.
ReadBack read_back(const fs::path& path) {
    ReadBack back;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) throw std::runtime_error("FFmpeg cannot open the video");
    // Probing fills in codec parameters and the container duration, which the track records below
    // read.
    avformat_find_stream_info(input, nullptr);
    std::vector<AVCodecContext*> decoders;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        // Every track gets the container's duration, converted from AV_TIME_BASE units to seconds,
        // or 0 when the container reports none.
        back.tracks.push_back({p->codec_id, p->width, p->height, p->sample_rate,
                               input->duration > 0 ? static_cast<double>(input->duration) / AV_TIME_BASE : 0});
        const AVCodec* codec = avcodec_find_decoder(p->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, p);
        avcodec_open2(decoder, codec, nullptr);
        decoders.push_back(decoder);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes every frame the decoder has ready and stops when it asks for more input or reports the
    // end, so it can run after each packet and again after the flush.
    auto drain = [&](AVCodecContext* decoder) {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                std::vector<std::uint8_t> y, v;
                // Copies only `width` bytes of each row, dropping the linesize padding, so pixel
                // (x, y) sits at y × width + x.
                for (int row = 0; row < frame->height; ++row) y.insert(y.end(), frame->data[0] + row * frame->linesize[0], frame->data[0] + row * frame->linesize[0] + frame->width);
                // Takes plane 2 at half width and half height, as 4:2:0 lays it out: 160 × 90 for
                // a 320 × 180 video.
                for (int row = 0; row < frame->height / 2; ++row) v.insert(v.end(), frame->data[2] + row * frame->linesize[2], frame->data[2] + row * frame->linesize[2] + frame->width / 2);
                back.luma.push_back(std::move(y));
                back.red.push_back(std::move(v));
            } else {
                back.sound_rate = frame->sample_rate;
                const auto* samples = reinterpret_cast<const float*>(frame->data[0]); // Opus decodes to planar floats
                back.sound.insert(back.sound.end(), samples, samples + frame->nb_samples);
            }
            av_frame_unref(frame);
        }
    };
    // Decoders were pushed in stream order, so a packet's stream index picks its own decoder.
    while (av_read_frame(input, packet) >= 0) {
        AVCodecContext* decoder = decoders[static_cast<std::size_t>(packet->stream_index)];
        avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
        drain(decoder);
    }
    // Sending a null packet flushes the decoder, so frames it still holds come out; without it the
    // last pictures could be missing and the frame count check would fail.
    for (AVCodecContext* decoder : decoders) {
        avcodec_send_packet(decoder, nullptr);
        drain(decoder);
        avcodec_free_context(&decoder);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&input);
    return back;
}

// Takes the root mean square of the samples between `from` and `to` seconds, clipped to the
// recording's end; at 48000 Hz, 1.1 to 1.9 s covers samples 52800 to 91199.
double rms(const std::vector<float>& samples, double rate, double from, double to) {
    double sum = 0;
    std::size_t count = 0;
    for (auto i = static_cast<std::size_t>(from * rate); i < samples.size() && i < static_cast<std::size_t>(to * rate); ++i, ++count) sum += samples[i] * samples[i];
    // An empty window returns 0 instead of dividing by zero.
    return count ? std::sqrt(sum / count) : 0;
}

class Video : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    fs::path folder = fs::path(testing::TempDir()) / ("video_test_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }

    // Converts into a buffer of exactly picture_bytes() bytes, the size convert and add_frame
    // accept.
    static void add(job::VideoWriter& video, const Picture& picture) {
        std::vector<std::uint8_t> converted(video.picture_bytes());
        video.convert(picture.view(), converted);
        video.add_frame(converted);
    }
};

struct CodecCase {
    job::VideoCodec codec;
    AVCodecID read_as;
};

class VideoCodecs : public Video, public ::testing::WithParamInterface<CodecCase> {};

// Every codec the job offers writes a file FFmpeg reads back whole, in its own container.
TEST_P(VideoCodecs, PicturesAndSoundReadBackAsTheyWereGiven) {
    const CodecCase& c = GetParam();
    const fs::path file = folder / (std::string("flight.") + job::codec_info(c.codec).extension);
    // 12 frames at 4 a second make 3 seconds of video, which is also the length of the recording.
    constexpr int FRAMES = 12;
    constexpr double RATE = 4;
    job::VideoWriter video(320, 180, {.frame_rate = RATE, .codec = c.codec});
    for (int frame = 0; frame < FRAMES; ++frame) {
        Picture picture(320, 180);
        // The square's left edge moves 10 px a frame from x = 20 and its top is at y = 60, so its
        // centre is at (40 + 10 × frame, 80), the point checked below.
        picture.square(20 + frame * 10, 60, 40, 0xE02020);
        add(video, picture);
    }
    // The recording is at 22050 Hz while the Opus track is expected at 48000 Hz, and the tone
    // sounds from 1 s to 2 s.
    write_wave(folder / "sound.wav", 22050, FRAMES / RATE, 1.0, 2.0);
    video.write(file.string(), (folder / "sound.wav").string());

    const ReadBack back = read_back(file);
    ASSERT_EQ(back.tracks.size(), 2u);
    EXPECT_EQ(back.tracks[0].codec, c.read_as);
    EXPECT_EQ(back.tracks[0].width, 320);
    EXPECT_EQ(back.tracks[0].height, 180);
    EXPECT_EQ(back.tracks[1].codec, AV_CODEC_ID_OPUS);
    EXPECT_EQ(back.tracks[1].sample_rate, 48000);
    EXPECT_NEAR(back.tracks[0].seconds, FRAMES / RATE, 0.3);
    // Expects one decoded picture for every frame added, which needs the flush in read_back.
    ASSERT_EQ(back.luma.size(), static_cast<std::size_t>(FRAMES));

    // Each picture shows the square where it was drawn: red in its middle, the grey beside it.
    for (int frame = 0; frame < FRAMES; ++frame) {
        const int centre_x = 40 + frame * 10, centre_y = 80;
        // The V plane is 160 wide and samples each 2 × 2 block once, so the centre maps to row 40,
        // column centre_x / 2: index 6420 for frame 0.
        const int inside = back.red[frame][static_cast<std::size_t>(centre_y / 2) * 160 + centre_x / 2];
        // Probes 60 px right of the centre, 40 px past the square's right edge in the grey; at
        // frame 11 that is x = 210, still inside the 320-wide picture.
        const int outside = back.red[frame][static_cast<std::size_t>(centre_y / 2) * 160 + (centre_x + 60) / 2];
        EXPECT_GT(inside, 190) << "frame " << frame; // strongly red
        EXPECT_NEAR(outside, 128, 6) << "frame " << frame; // grey has no colour
    }
    // The tone sounds from 1 s to 2 s and nowhere else.
    EXPECT_GT(rms(back.sound, back.sound_rate, 1.1, 1.9), 0.1);
    EXPECT_LT(rms(back.sound, back.sound_rate, 0.1, 0.9), 0.01);
    EXPECT_LT(rms(back.sound, back.sound_rate, 2.2, 2.9), 0.01);
}

// Each case names its test after the codec's own name from codec_info, and the file takes that
// codec's extension.
INSTANTIATE_TEST_SUITE_P(Codecs, VideoCodecs,
                         ::testing::Values(CodecCase{job::VideoCodec::VP9, AV_CODEC_ID_VP9}, CodecCase{job::VideoCodec::AV1, AV_CODEC_ID_AV1},
                                           CodecCase{job::VideoCodec::H264, AV_CODEC_ID_H264}),
                         [](const auto& info) { return std::string(job::codec_info(info.param.codec).name); });

TEST_F(Video, WithoutSoundOrWithAnEmptyRecordingHasOnlyPictures) {
    // Zero seconds gives a valid WAV with an empty data chunk.
    write_wave(folder / "empty.wav", 22050, 0, 0, 0);
    // Tries two cases in turn, no sound path and an empty recording, and both must produce the
    // same one-track file.
    for (const std::string& sound : {std::string(), (folder / "empty.wav").string()}) {
        job::VideoWriter video(64, 48, {2});
        add(video, Picture(64, 48));
        video.write((folder / "still.webm").string(), sound);
        const ReadBack back = read_back(folder / "still.webm");
        // Streaming the path into the message shows which of the two cases failed.
        ASSERT_EQ(back.tracks.size(), 1u) << sound;
        EXPECT_EQ(back.luma.size(), 1u) << sound;
    }
}

struct SizeCase {
    // The panel's size and the width limit go in; width and height are the expected video size.
    int panel_width, panel_height, max_width;
    int width, height;
};

class VideoSize : public ::testing::TestWithParam<SizeCase> {};

// A wide panel shrinks to the greatest width; sizes stay even for the shared colour samples.
TEST_P(VideoSize, FollowsThePanel) {
    const SizeCase& c = GetParam();
    job::VideoSettings settings;
    settings.max_width = c.max_width;
    const job::VideoWriter video(c.panel_width, c.panel_height, settings);
    EXPECT_EQ(video.width(), c.width);
    EXPECT_EQ(video.height(), c.height);
    // picture_bytes is a full Y plane plus two quarter-size chroma planes: 1280 × 720 × 3 / 2 =
    // 1382400.
    EXPECT_EQ(video.picture_bytes(), static_cast<std::size_t>(c.width * c.height * 3 / 2));
}

// The cases cover a scale to the width limit (1920 × 1080 to 1280 × 720), a size already even kept
// as it is, odd sizes raised to even (187 × 99 to 188 × 100), a wide panel's scaled height coming
// out at 426, and a 1 × 1 panel that becomes 2 × 2.
INSTANTIATE_TEST_SUITE_P(Panels, VideoSize,
                         ::testing::Values(SizeCase{1920, 1080, 1280, 1280, 720}, SizeCase{186, 100, 1280, 186, 100},
                                           SizeCase{187, 99, 1280, 188, 100}, SizeCase{3000, 1000, 1280, 1280, 426},
                                           SizeCase{1, 1, 1280, 2, 2}));

TEST_F(Video, RefusesWhatItCannotUse) {
    job::VideoWriter video(64, 48, {2});
    std::vector<std::uint8_t> converted(video.picture_bytes());
    // The picture is 60 px wide and the writer 64, so convert refuses it.
    EXPECT_THROW(video.convert(Picture(60, 48).view(), converted), std::invalid_argument);
    // A buffer one byte short is refused both by convert and by add_frame.
    std::vector<std::uint8_t> short_room(video.picture_bytes() - 1);
    EXPECT_THROW(video.convert(Picture(64, 48).view(), short_room), std::invalid_argument);
    EXPECT_THROW(video.add_frame(short_room), std::invalid_argument);
    // A frame rate of 0 and a NaN frame rate are both refused when the writer is built.
    EXPECT_THROW(job::VideoWriter(64, 48, {0}), std::invalid_argument);
    EXPECT_THROW(job::VideoWriter(64, 48, {std::nan("")}), std::invalid_argument);

    // A sound file that is no sound: the error names it, and no video is claimed written.
    add(video, Picture(64, 48));
    // The file has a .wav name but holds text, so it cannot be read as sound.
    std::ofstream(folder / "noise.wav") << "not a sound at all";
    try {
        video.write((folder / "bad.webm").string(), (folder / "noise.wav").string());
        // Reached only if write returned without throwing.
        ADD_FAILURE() << "a broken sound file was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("noise.wav"));
    }
    // After a failed write, the same writer refuses to write again even without sound, and throws
    // std::logic_error instead.
    EXPECT_THROW(video.write((folder / "again.webm").string(), ""), std::logic_error);
}

} // namespace
