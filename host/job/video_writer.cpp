/*
 * Encodes the panel's pictures, and optionally a sound recording, into one WebM or MP4 file
 * through FFmpeg's libraries. A VideoWriter owns an Encoding in which a VideoPicture turns panel
 * pixels into YUV 4:2:0 bytes; add_frame feeds those bytes to the picture encoder, and every
 * resulting packet is kept in memory in a Track. write runs once: it drains the picture encoder,
 * decodes, resamples and encodes the recording to Opus, then opens the output and writes both
 * tracks' packets, ordered by time, before the trailer. Frames are refused after write.
 */
#include "video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace job {

namespace {

// Opus codes at 48 kHz whatever the source; the resampler brings the recording there.
constexpr int SOUND_RATE = 48000;
constexpr std::int64_t SOUND_BITS_PER_SECOND = 48000;

std::string ffmpeg_error(int code) {
    // The buffer starts zeroed, so it holds a terminated string even if av_strerror writes nothing
    // into it.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// An FFmpeg result, or std::runtime_error naming what was being done.
int check(int result, const std::string& doing) {
    // Negative FFmpeg results are errors. Zero and above pass through, so av_find_best_stream's
    // index and swr_convert's sample count are used as returned.
    if (result < 0) throw std::runtime_error("video: " + doing + ": " + ffmpeg_error(result));
    return result;
}

template <typename T>
T* check_allocated(T* object) {
    // An FFmpeg allocator that returns null is reported as running out of memory.
    if (object == nullptr) throw std::bad_alloc();
    return object;
}

// Deleters for std::unique_ptr. Most FFmpeg free functions take the address of the pointer and
// null it, so each deleter hands them its own copy of the pointer.
struct FreeCodecContext {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FreeFrame {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct FreePacket {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FreeResampler {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
struct FreeFifo {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
struct FreeParameters {
    void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
struct CloseInput {
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};
struct CloseOutput {
    void operator()(AVFormatContext* output) const {
        // pb is set only once avio_open succeeds, so an output whose opening failed or never
        // happened has no pb to close.
        if (output->pb != nullptr) avio_closep(&output->pb);
        avformat_free_context(output);
    }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, FreeCodecContext>;
using FramePtr = std::unique_ptr<AVFrame, FreeFrame>;
using PacketPtr = std::unique_ptr<AVPacket, FreePacket>;

// One track's encoder and every packet it produced, in decoding order; once the encoding
// has ended, what the file needs to know of the encoder.
struct Track {
    // Null once end_encoding has run; from then on, parameters, time_base and frame_rate hold what
    // write needs.
    CodecContextPtr encoder;
    std::vector<PacketPtr> packets;
    // The sum of the packets' sizes, which encoded_bytes reports for the picture track.
    std::size_t bytes = 0;
    std::unique_ptr<AVCodecParameters, FreeParameters> parameters;
    AVRational time_base{}, frame_rate{};
    // Set by add_stream; the stream belongs to the output context.
    AVStream* stream = nullptr;
};

// Sends a frame to the track's encoder (null: the end) and keeps every packet that is ready.
void encode(Track& track, const AVFrame* frame) {
    // A null frame starts the flush. Packets are then taken until the encoder answers EAGAIN (it
    // wants more input) or EOF (it is fully drained).
    check(avcodec_send_frame(track.encoder.get(), frame), "encoding");
    for (;;) {
        // Each packet gets a new allocation, because every packet stays in the vector until write.
        PacketPtr packet(check_allocated(av_packet_alloc()));
        const int result = avcodec_receive_packet(track.encoder.get(), packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        check(result, "encoding");
        track.bytes += static_cast<std::size_t>(packet->size);
        track.packets.push_back(std::move(packet));
    }
}

// Drains the encoder, keeps what the file needs of it and lets it go with its buffers.
void end_encoding(Track& track) {
    encode(track, nullptr);
    // The parameters are copied out before the encoder is freed, so the stream can still be made
    // in write.
    track.parameters.reset(check_allocated(avcodec_parameters_alloc()));
    check(avcodec_parameters_from_context(track.parameters.get(), track.encoder.get()), "ending the encoding");
    track.time_base = track.encoder->time_base;
    track.frame_rate = track.encoder->framerate;
    track.encoder.reset();
}

void ask_for_global_header(AVCodecContext* encoder, const AVOutputFormat* format) {
    // Formats flagged AVFMT_GLOBALHEADER want the codec's setup data once in the file header
    // rather than in the packets. The flag only counts if it is set before avcodec_open2, and both
    // callers set it there.
    if ((format->flags & AVFMT_GLOBALHEADER) != 0) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
}

// The recording, resampled and encoded as Opus; no track when it holds no samples.
Track encode_sound(const std::string& sound_path, const AVOutputFormat* format) {
    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, sound_path.c_str(), nullptr, nullptr), "reading " + sound_path);
    // avformat_open_input frees its own context when it fails, so ownership passes to the
    // unique_ptr only after the check.
    const std::unique_ptr<AVFormatContext, CloseInput> input(opened);
    check(avformat_find_stream_info(input.get(), nullptr), "reading " + sound_path);
    // The index of the recording's audio stream. When there is none the result is a negative
    // error, which check turns into an exception.
    const int index = check(av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0), "finding the sound in " + sound_path);
    const AVCodecParameters* source = input->streams[index]->codecpar;
    const AVCodec* decoder_codec = avcodec_find_decoder(source->codec_id);
    if (decoder_codec == nullptr) throw std::runtime_error("video: " + sound_path + ": FFmpeg here cannot decode its sound");
    const CodecContextPtr decoder(check_allocated(avcodec_alloc_context3(decoder_codec)));
    check(avcodec_parameters_to_context(decoder.get(), source), "reading " + sound_path);
    check(avcodec_open2(decoder.get(), decoder_codec, nullptr), "decoding " + sound_path);

    const AVCodec* opus = avcodec_find_encoder_by_name(VideoWriter::SOUND_CODEC);
    if (opus == nullptr) throw std::runtime_error("video: FFmpeg here has no Opus encoder (libopus)");
    Track track;
    track.encoder.reset(check_allocated(avcodec_alloc_context3(opus)));
    AVCodecContext* encoder = track.encoder.get();
    encoder->sample_rate = SOUND_RATE;
    encoder->sample_fmt = AV_SAMPLE_FMT_S16;
    // A mono recording stays mono; any other channel count is mixed to stereo by the resampler.
    av_channel_layout_default(&encoder->ch_layout, decoder->ch_layout.nb_channels == 1 ? 1 : 2);
    encoder->bit_rate = SOUND_BITS_PER_SECOND;
    // The time base is one sample, so a chunk's pts counts samples.
    encoder->time_base = {1, SOUND_RATE};
    ask_for_global_header(encoder, format);
    check(avcodec_open2(encoder, opus, nullptr), "opening the Opus encoder");

    // The resampler takes its input's layout from the first decoded frame, as the decoder
    // describes it there.
    std::unique_ptr<SwrContext, FreeResampler> resampler;
    auto make_resampler = [&](const AVFrame& first) {
        AVChannelLayout source_layout{};
        // Only the channel count is taken from the frame: the source layout is the default order
        // for that count.
        av_channel_layout_default(&source_layout, first.ch_layout.nb_channels);
        SwrContext* made = nullptr;
        const int result = swr_alloc_set_opts2(&made, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate, &source_layout,
                                               static_cast<AVSampleFormat>(first.format), first.sample_rate, 0, nullptr);
        // The local layout is released before check, so it is freed on failure as well.
        av_channel_layout_uninit(&source_layout);
        check(result, "resampling " + sound_path);
        resampler.reset(made);
        check(swr_init(resampler.get()), "resampling " + sound_path);
    };
    const int channels = encoder->ch_layout.nb_channels;
    // Resampled samples wait here until a whole encoder frame's worth has arrived. frame_size is
    // known only after avcodec_open2, which is why the queue is made afterwards.
    const std::unique_ptr<AVAudioFifo, FreeFifo> waiting(
        check_allocated(av_audio_fifo_alloc(encoder->sample_fmt, channels, encoder->frame_size)));

    const FramePtr resampled(check_allocated(av_frame_alloc()));
    const FramePtr chunk(check_allocated(av_frame_alloc()));
    std::int64_t next_sample = 0;
    // Encodes every whole chunk waiting; at the end also the rest, padded with silence.
    auto encode_waiting = [&](bool at_end) {
        // Example with a frame_size of 960 and 1500 samples waiting: while not at the end, one
        // chunk of 960 goes and 540 stay. At the end, one more chunk carries those 540 samples
        // followed by 420 of silence, at pts 960, and next_sample becomes 1920.
        while (av_audio_fifo_size(waiting.get()) >= encoder->frame_size || (at_end && av_audio_fifo_size(waiting.get()) > 0)) {
            av_frame_unref(chunk.get());
            chunk->nb_samples = encoder->frame_size;
            chunk->format = encoder->sample_fmt;
            chunk->sample_rate = encoder->sample_rate;
            check(av_channel_layout_copy(&chunk->ch_layout, &encoder->ch_layout), "encoding the sound");
            check(av_frame_get_buffer(chunk.get(), 0), "encoding the sound");
            // The buffer is silenced first, because the FIFO read fills only as many samples as it
            // holds.
            av_samples_set_silence(chunk->data, 0, chunk->nb_samples, channels, encoder->sample_fmt);
            check(av_audio_fifo_read(waiting.get(), reinterpret_cast<void**>(chunk->data), encoder->frame_size), "encoding the sound");
            // Timestamps count samples from zero; the recording's own timestamps are not used.
            chunk->pts = next_sample;
            next_sample += chunk->nb_samples;
            encode(track, chunk.get());
        }
    };
    // Resamples a decoded frame (null: what the resampler still holds) into the queue.
    auto resample = [&](const AVFrame* decoded) {
        // No resampler means no frame has been decoded yet, so there is nothing to flush. A
        // recording without audio frames therefore ends with next_sample at 0.
        if (!resampler) {
            if (decoded == nullptr) return;
            make_resampler(*decoded);
        }
        // An upper bound on what the resampler can give for this input plus what it still buffers.
        // With no input, it is what a flush can give.
        const int room = swr_get_out_samples(resampler.get(), decoded != nullptr ? decoded->nb_samples : 0);
        if (room <= 0) return;
        av_frame_unref(resampled.get());
        resampled->nb_samples = room;
        resampled->format = encoder->sample_fmt;
        resampled->sample_rate = encoder->sample_rate;
        check(av_channel_layout_copy(&resampled->ch_layout, &encoder->ch_layout), "resampling " + sound_path);
        check(av_frame_get_buffer(resampled.get(), 0), "resampling " + sound_path);
        const int made = check(swr_convert(resampler.get(), resampled->data, room,
                                           decoded != nullptr ? const_cast<const std::uint8_t**>(decoded->extended_data) : nullptr,
                                           decoded != nullptr ? decoded->nb_samples : 0),
                               "resampling " + sound_path);
        // swr_convert may give fewer samples than room; only the samples it made are queued.
        if (made > 0) check(av_audio_fifo_write(waiting.get(), reinterpret_cast<void**>(resampled->data), made), "resampling " + sound_path);
        encode_waiting(false);
    };

    const FramePtr decoded(check_allocated(av_frame_alloc()));
    auto take_decoded = [&] {
        int result;
        // Every ready frame is resampled. EAGAIN means the decoder wants the next packet and EOF
        // means it has been flushed; only other results are errors.
        while ((result = avcodec_receive_frame(decoder.get(), decoded.get())) >= 0) {
            resample(decoded.get());
            av_frame_unref(decoded.get());
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) check(result, "decoding " + sound_path);
    };
    const PacketPtr packet(check_allocated(av_packet_alloc()));
    int result;
    while ((result = av_read_frame(input.get(), packet.get())) >= 0) {
        const bool ours = packet->stream_index == index;
        // Packets of other streams are read and dropped. The packet is unreferenced before the
        // decoder's output is taken, so it can be reused for the next read.
        if (ours) check(avcodec_send_packet(decoder.get(), packet.get()), "decoding " + sound_path);
        av_packet_unref(packet.get());
        if (ours) take_decoded();
    }
    // av_read_frame ends with AVERROR_EOF; any other negative result is a read error.
    if (result != AVERROR_EOF) check(result, "reading " + sound_path);
    // The flushes follow the chain's order: the decoder's last frames, then what the resampler
    // still holds, then the FIFO's rest padded with silence. Each stage must empty into the next
    // before that one is flushed.
    check(avcodec_send_packet(decoder.get(), nullptr), "decoding " + sound_path);
    take_decoded();
    resample(nullptr);
    encode_waiting(true);
    // An empty Track has no parameters, which write takes as having no sound stream. The Opus
    // encoder opened here goes away with the local track.
    if (next_sample == 0) return {}; // a recording of no length: a video without sound
    end_encoding(track);
    return track;
}

void add_stream(AVFormatContext* output, Track& track) {
    // The stream belongs to output; its codec description is a copy of the parameters kept by
    // end_encoding.
    track.stream = check_allocated(avformat_new_stream(output, nullptr));
    check(avcodec_parameters_copy(track.stream->codecpar, track.parameters.get()), "adding a track");
    track.stream->time_base = track.time_base;
    track.stream->avg_frame_rate = track.frame_rate;
}

// Whether the next packet to write is the picture's: the earlier by time goes first.
bool picture_goes_first(const Track& pictures, std::size_t picture, const Track& sound, std::size_t chunk) {
    // When one track has run out, the other goes. At equal times the picture goes first.
    if (chunk >= sound.packets.size()) return true;
    if (picture >= pictures.packets.size()) return false;
    // av_compare_ts compares across the two time bases. For example, a picture dts of 3 at 1/30 s
    // is 0.1 s, a sound dts of 4800 at 1/48000 s is also 0.1 s, and the result 0 puts the picture
    // first.
    return av_compare_ts(pictures.packets[picture]->dts, pictures.time_base, sound.packets[chunk]->dts, sound.time_base) <= 0;
}

// Every lookup goes through this table: find_codec matches `name`, the constructor opens `encoder`
// and passes `container` to av_guess_format, and write checks that container for "mp4".
constexpr VideoCodecInfo CODECS[] = {
    {VideoCodec::VP9, "vp9", "WebM, VP9", "libvpx-vp9", "webm", "webm"},
    {VideoCodec::AV1, "av1", "WebM, AV1", "libsvtav1", "webm", "webm"},
    {VideoCodec::H264, "h264", "MP4, H.264", "libx264", "mp4", "mp4"},
};

// Each codec in its real-time mode: a panel changes little from picture to picture, so the
// fastest settings lose little, and no picture waits for later ones. `quality` is VP9's
// constant-quality level (0 to 63); the others take the same share of their own scale.
void set_codec_options(VideoCodec codec, int quality, AVDictionary** options) {
    switch (codec) {
    case VideoCodec::VP9:
        av_dict_set_int(options, "crf", quality, 0);
        av_dict_set(options, "deadline", "realtime", 0);
        av_dict_set_int(options, "cpu-used", 8, 0);
        // No look-ahead: each picture is coded as soon as it arrives, without waiting for later
        // ones.
        av_dict_set_int(options, "lag-in-frames", 0, 0);
        av_dict_set_int(options, "row-mt", 1, 0);
        // tile-columns is a power of two, so 2 allows up to four tile columns; together with
        // row-mt it lets the two encoder threads share a picture.
        av_dict_set_int(options, "tile-columns", 2, 0);
        // Most of a panel stands still from picture to picture: blocks that hardly differ
        // from the last picture are skipped, a fifth of the encoder's time at no visible
        // cost (0.06 dB over a hundred seconds of the default flight).
        av_dict_set_int(options, "static-thresh", 1000, 0);
        return;
    case VideoCodec::AV1:
        av_dict_set_int(options, "crf", quality, 0);
        av_dict_set_int(options, "preset", 12, 0);
        // lp holds SVT-AV1 to two logical processors, matching the encoder's thread_count.
        av_dict_set(options, "svtav1-params", "lp=2", 0);
        return;
    case VideoCodec::H264:
        // x264's scale runs from 0 to 51, so VP9's 0 to 63 is rescaled. For example, quality 32
        // gives lround(25.9) = 26.
        av_dict_set_int(options, "crf", std::lround(quality * 51.0 / 63), 0);
        av_dict_set(options, "preset", "superfast", 0);
        av_dict_set(options, "tune", "zerolatency", 0);
        return;
    }
}

} // namespace

const VideoCodecInfo& codec_info(VideoCodec codec) {
    for (const VideoCodecInfo& info : CODECS) {
        if (info.codec == codec) return info;
    }
    // The only way to fail is a codec value that is not in the table.
    throw std::invalid_argument("video: no such codec");
}

const VideoCodecInfo* find_codec(std::string_view name) {
    for (const VideoCodecInfo& info : CODECS) {
        // An exact, case-sensitive match on the name; an unknown name gives null.
        if (name == info.name) return &info;
    }
    return nullptr;
}

std::span<const VideoCodecInfo> video_codecs() { return CODECS; }

struct VideoWriter::Encoding {
    const AVOutputFormat* format = nullptr;
    VideoCodec codec = VideoCodec::VP9;
    int width = 0, height = 0; // the video's
    Track pictures;
    FramePtr picture; // describes a converted picture's planes for the encoder
    std::optional<VideoPicture> converted;
    // The next frame's pts, counted in frames because time_base is one frame. After the last frame
    // it equals the frame count.
    std::int64_t next_picture = 0;
    // Set at the start of write; after that, both add_frame and a second write throw.
    bool written = false;
    // Points the frame's planes into a converted picture's bytes.
    static void lay_planes(std::uint8_t* bytes, int width, int height, std::uint8_t* planes[3], int strides[3]) {
        const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        planes[0] = bytes;
        planes[1] = bytes + luma;
        // Y, then U, then V, as VideoPicture lays them out. For 640 x 360, U starts at 230400 and
        // V at 230400 + 57600 = 288000.
        planes[2] = bytes + luma + luma / 4;
        strides[0] = width;
        strides[1] = strides[2] = width / 2;
    }
};

VideoWriter::VideoWriter(int panel_width, int panel_height, const VideoSettings& settings) : encoding_(std::make_unique<Encoding>()) {
    // Written as a negation, so a NaN frame rate is refused too.
    if (!(settings.frame_rate > 0 && settings.frame_rate <= 1000)) throw std::invalid_argument("video: the frame rate must lie in (0, 1000]");
    if (panel_width <= 0 || panel_height <= 0 || settings.max_width < 2) throw std::invalid_argument("video: no picture to show");
    Encoding& e = *encoding_;
    // 4:2:0 pictures share a colour sample between two by two pixels: even sizes.
    const double scale = std::min(1.0, static_cast<double>(settings.max_width) / panel_width);
    // The size is halved, rounded, then doubled, which keeps it even and at least 2. A panel of
    // 1001 x 751 with max_width 640 gives scale 0.639 and 640 x 480. A narrower panel of 301 x 201
    // keeps scale 1 and rounds up to 302 x 202.
    const int width = e.width = std::max(2, static_cast<int>(std::lround(panel_width * scale / 2)) * 2);
    const int height = e.height = std::max(2, static_cast<int>(std::lround(panel_height * scale / 2)) * 2);

    const VideoCodecInfo& codec = codec_info(settings.codec);
    e.codec = settings.codec;
    e.format = av_guess_format(codec.container, nullptr, nullptr);
    if (e.format == nullptr) throw std::runtime_error(std::string("video: FFmpeg here cannot write ") + codec.container);
    // FFmpeg's own notes (the encoder's version and the like) stay out of the job's log;
    // its errors reach the job as exceptions.
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* found = avcodec_find_encoder_by_name(codec.encoder);
    if (found == nullptr) throw std::runtime_error(std::string("video: FFmpeg here has no ") + codec.name + " encoder (" + codec.encoder + ")");

    e.pictures.encoder.reset(check_allocated(avcodec_alloc_context3(found)));
    AVCodecContext* encoder = e.pictures.encoder.get();
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // av_d2q makes a fraction with terms up to 100000, so 29.97 becomes 2997/100. The time base is
    // its inverse: one tick per frame.
    encoder->framerate = av_d2q(settings.frame_rate, 100000);
    encoder->time_base = av_inv_q(encoder->framerate);
    // Keyframe spacing in frames, for example 2 seconds at 30 frames a second gives 60, and never
    // less than 1.
    encoder->gop_size = std::max(1, static_cast<int>(std::lround(settings.keyframe_seconds * settings.frame_rate)));
    encoder->bit_rate = 0; // constant quality: a still panel costs next to nothing
    encoder->thread_count = 2;
    // The panel is drawn in sRGB; the pictures carry HD video's colour description.
    encoder->color_primaries = AVCOL_PRI_BT709;
    encoder->color_trc = AVCOL_TRC_BT709;
    encoder->colorspace = AVCOL_SPC_BT709;
    // MPEG range is the studio range that VideoPicture writes: Y from 16 to 235.
    encoder->color_range = AVCOL_RANGE_MPEG;
    ask_for_global_header(encoder, e.format);
    AVDictionary* options = nullptr;
    set_codec_options(settings.codec, settings.quality, &options);
    const int opened = avcodec_open2(encoder, found, &options);
    // Options the encoder did not take stay in the dictionary; it is freed before check can throw,
    // so nothing leaks on failure.
    av_dict_free(&options);
    check(opened, std::string("opening the ") + codec.name + " encoder for " + std::to_string(width) + " x " + std::to_string(height) +
                      " pictures");

    // The frame has no buffers of its own; add_frame points its planes into the caller's bytes
    // each time.
    e.picture.reset(check_allocated(av_frame_alloc()));
    e.picture->format = encoder->pix_fmt;
    e.picture->width = width;
    e.picture->height = height;
    // Made with the same even sizes, so VideoPicture's own size check passes.
    e.converted.emplace(panel_width, panel_height, width, height);
}

VideoWriter::~VideoWriter() = default;

int VideoWriter::width() const { return encoding_->width; }

int VideoWriter::height() const { return encoding_->height; }

std::size_t VideoWriter::picture_bytes() const {
    const std::size_t luma = static_cast<std::size_t>(width()) * static_cast<std::size_t>(height());
    // Luma plus two quarter-size chroma planes: 640 x 480 gives 307200 + 153600 = 460800 bytes.
    return luma + luma / 2;
}

void VideoWriter::convert(const PixelView& pixels, std::span<std::uint8_t> picture) {
    const VideoPicture::Area whole{0, 0, pixels.width, pixels.height};
    convert(pixels, {&whole, 1}, picture);
}

void VideoWriter::convert(const PixelView& pixels, std::span<const VideoPicture::Area> drawn, std::span<std::uint8_t> picture) {
    if (picture.size() != picture_bytes()) throw std::invalid_argument("video: room for a picture of another size");
    // The VideoPicture keeps the last picture and redoes only the drawn areas. The whole picture
    // is then copied out, so `picture` needs no earlier content.
    VideoPicture& converted = *encoding_->converted;
    converted.update(pixels, drawn);
    std::copy(converted.bytes().begin(), converted.bytes().end(), picture.begin());
}

void VideoWriter::add_frame(std::span<const std::uint8_t> picture) {
    Encoding& e = *encoding_;
    if (e.written) throw std::logic_error("video: a picture after the file was written");
    if (picture.size() != picture_bytes()) throw std::invalid_argument("video: a picture of another size than the video's");
    // The encoder copies what it keeps: the frame only points into the caller's bytes.
    Encoding::lay_planes(const_cast<std::uint8_t*>(picture.data()), e.width, e.height, e.picture->data, e.picture->linesize);
    // pts rises by one tick per frame, which spaces the frames evenly at the frame rate.
    e.picture->pts = e.next_picture++;
    encode(e.pictures, e.picture.get());
}

void VideoWriter::write(const std::string& path, const std::string& sound_path) {
    Encoding& e = *encoding_;
    if (e.written) throw std::logic_error("video: the file is written once");
    // Set before any work is done, so a write that throws cannot be repeated and frames can no
    // longer be added.
    e.written = true;
    end_encoding(e.pictures);
    Track sound;
    // An empty sound_path gives a video without a sound track.
    if (!sound_path.empty()) sound = encode_sound(sound_path, e.format);

    AVFormatContext* made = nullptr;
    check(avformat_alloc_output_context2(&made, e.format, nullptr, path.c_str()), "writing " + path);
    const std::unique_ptr<AVFormatContext, CloseOutput> output(made);
    // The picture stream is added first, and the sound stream after it when there is one.
    add_stream(output.get(), e.pictures);
    if (sound.parameters) add_stream(output.get(), sound);
    // The file is opened after the streams are added and before the header is written.
    check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "writing " + path);
    // MP4 keeps its index at the end unless told: in front, a browser can start playing
    // before it has the whole file.
    AVDictionary* header_options = nullptr;
    if (std::string_view(codec_info(e.codec).container) == "mp4") av_dict_set(&header_options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(output.get(), &header_options);
    av_dict_free(&header_options);
    check(header, "writing " + path);
    std::size_t picture = 0, chunk = 0;
    // Merges both tracks' packets by decoding time until both are used up.
    while (picture < e.pictures.packets.size() || chunk < sound.packets.size()) {
        const bool is_picture = picture_goes_first(e.pictures, picture, sound, chunk);
        Track& track = is_picture ? e.pictures : sound;
        AVPacket* packet = track.packets[is_picture ? picture++ : chunk++].get();
        // Packets carry the encoder's time base; avformat_write_header may have chosen another one
        // for the stream, so each timestamp is converted.
        av_packet_rescale_ts(packet, track.time_base, track.stream->time_base);
        packet->stream_index = track.stream->index;
        // av_interleaved_write_frame takes the packet's data and leaves the packet blank; the
        // emptied packets are released below.
        check(av_interleaved_write_frame(output.get(), packet), "writing " + path);
    }
    check(av_write_trailer(output.get()), "writing " + path);
    check(avio_closep(&output->pb), "writing " + path);
    // Frees the picture packets. The sound packets go with the local track when write returns.
    e.pictures.packets.clear();
}

std::size_t VideoWriter::frame_count() const { return static_cast<std::size_t>(encoding_->next_picture); }

std::size_t VideoWriter::encoded_bytes() const { return encoding_->pictures.bytes; }

} // namespace job
