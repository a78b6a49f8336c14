/*
 * Encodes cairo pixel buffers of 32-bit 0x00RRGGBB words as PNG bytes in memory through libpng,
 * and writes files with POSIX open and write. ApngWriter keeps each added picture as packed rows
 * and compares it with the previous picture to find the rectangle that changed. It encodes only
 * that rectangle with encode_png and keeps just the IDAT payload. write then assembles the
 * animated PNG chunk by chunk: signature, IHDR, acTL, then one fcTL per frame, followed by IDAT
 * for the first frame and fdAT for each later one. A single sequence counter runs across the fcTL
 * and fdAT chunks.
 */
#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <stdexcept>

namespace job {

namespace {

// libpng's write callback. The I/O pointer is the output vector that png_set_write_fn registered,
// so the encoded bytes build up in memory.
void append_to(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// Writes big-endian, as PNG needs: 300 becomes 00 00 01 2C.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t get_u32(const std::uint8_t* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

void put_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the chunk type and data but not the length, which is why it starts at
    // `start`.
    put_u32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The concatenated IDAT contents of a PNG file: the frame's compressed rows.
std::vector<std::uint8_t> image_data_of(const std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> data;
    // Starts after the 8-byte signature. Each chunk takes 12 bytes plus its data (length, type,
    // CRC), so an IHDR with 13 data bytes advances `at` by 25. Fewer than 12 bytes left ends the
    // walk.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = get_u32(&png[at]);
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) data.insert(data.end(), &png[at + 8], &png[at + 8] + length);
        at += 12 + length;
    }
    return data;
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Reads errno when it is called, so the message names the latest failure.
    const auto fail = [&path] { throw std::runtime_error(path + ": cannot be written: " + std::strerror(errno)); };
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) fail();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried.
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // errno is saved across close, which may overwrite it, so the message names the
            // write's failure.
            const int reason = errno;
            ::close(file);
            errno = reason;
            fail();
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (::close(file) != 0) fail();
}

} // namespace

PixelView pixels_of(cairo_surface_t* surface) {
    // Flushing makes pending cairo drawing reach the memory before it is read.
    cairo_surface_flush(surface);
    return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
}

std::vector<std::uint8_t> encode_png(const PixelView& pixels, int x, int y, int width, int height) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng cannot start");
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    // libpng reports errors by longjmp back to this point. Here the structs are freed and the
    // error becomes a C++ exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng failed to encode a picture");
    }
    png_set_write_fn(png, &out, append_to, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int r = 0; r < height; ++r) {
        // Row y+r of the view, x pixels in. Each word splits into red (bits 16 to 23), green (8 to
        // 15) and blue (0 to 7), so 0x00FF8000 becomes FF 80 00.
        const auto* source = reinterpret_cast<const std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y + r) * pixels.stride) + x;
        for (int c = 0; c < width; ++c) {
            row[c * 3] = static_cast<std::uint8_t>(source[c] >> 16);
            row[c * 3 + 1] = static_cast<std::uint8_t>(source[c] >> 8);
            row[c * 3 + 2] = static_cast<std::uint8_t>(source[c]);
        }
        png_write_row(png, row.data());
    }
    // Finishes the zlib stream and the file. Only after this is `out` a complete PNG.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void write_png(const std::string& path, const PixelView& pixels) {
    write_file(path, encode_png(pixels, 0, 0, pixels.width, pixels.height));
}

ApngWriter::ApngWriter(int width, int height, double frame_rate) : width_(width), height_(height), frame_rate_(frame_rate) {
    // Written as a negated range so that a NaN rate is refused too.
    if (!(frame_rate >= 1.0 / 65 && frame_rate <= 1000)) throw std::invalid_argument("an animation's frame rate must lie in [1/65, 1000]");
}

// At frame_rate 2, picture 3 starts at llround(3 * 1000 / 2) = 1500 ms.
std::uint64_t ApngWriter::start_ms(std::size_t index) const { return static_cast<std::uint64_t>(std::llround(index * 1000.0 / frame_rate_)); }

void ApngWriter::add_frame(const PixelView& pixels) {
    if (pixels.width != width_ || pixels.height != height_) throw std::invalid_argument("frame size differs from the animation's");
    // Every picture gets an index, including ones dropped below as unchanged, so the durations in
    // write count them.
    const std::size_t index = pictures_++;
    const std::size_t row_bytes = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> packed(row_bytes * height_);
    for (int r = 0; r < height_; ++r) {
        const auto* source = pixels.data + static_cast<std::ptrdiff_t>(r) * pixels.stride;
        std::memcpy(&packed[r * row_bytes], source, row_bytes);
        // Only colour counts: the unused fourth byte may hold anything.
        for (std::size_t c = 3; c < row_bytes; c += 4) packed[r * row_bytes + c] = 0;
    }
    int left = 0, top = 0, right = width_, bottom = height_;
    // The first picture has no previous picture and is kept whole.
    if (!last_.empty()) {
        auto pixel = [&](const std::vector<std::uint8_t>& frame, int x, int y) {
            std::uint32_t value;
            std::memcpy(&value, &frame[y * row_bytes + x * 4], 4);
            return value;
        };
        // The bounds start inverted so that any difference widens them; if no pixel differs, right
        // stays at or below left. Only pixel (5,7) changing gives left 5, top 7, right 6, bottom
        // 8: a 1x1 frame.
        left = width_, top = height_, right = 0, bottom = 0;
        for (int y = 0; y < height_; ++y) {
            // Whole rows are compared first; pixels are scanned only in rows that differ.
            if (std::memcmp(&packed[y * row_bytes], &last_[y * row_bytes], row_bytes) == 0) continue;
            top = std::min(top, y);
            bottom = y + 1;
            for (int x = 0; x < width_; ++x) {
                if (pixel(packed, x, y) != pixel(last_, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                }
            }
        }
        // No frame is stored. The previous frame's `until` in write then reaches this picture's
        // index, so that frame shows longer.
        if (right <= left) return; // nothing changed: the frame before shows longer
    }
    // packed has no padding, so its stride is exactly width * 4.
    const PixelView view{packed.data(), width_, height_, static_cast<int>(row_bytes)};
    frames_.push_back({left, top, right - left, bottom - top, index,
                       image_data_of(encode_png(view, left, top, right - left, bottom - top))});
    last_ = std::move(packed);
}

void ApngWriter::write(const std::string& path) const {
    if (frames_.empty()) throw std::runtime_error(path + ": an animation needs at least one frame");
    // The fixed 8-byte PNG signature.
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width_));
    put_u32(header, static_cast<std::uint32_t>(height_));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no interlace
    put_chunk(out, "IHDR", header);
    std::vector<std::uint8_t> control;
    put_u32(control, static_cast<std::uint32_t>(frames_.size()));
    put_u32(control, 0); // plays for ever
    put_chunk(out, "acTL", control);

    std::uint32_t sequence = 0;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const Frame& frame = frames_[i];
        std::vector<std::uint8_t> fc;
        put_u32(fc, sequence++);
        put_u32(fc, static_cast<std::uint32_t>(frame.width));
        put_u32(fc, static_cast<std::uint32_t>(frame.height));
        put_u32(fc, static_cast<std::uint32_t>(frame.x));
        put_u32(fc, static_cast<std::uint32_t>(frame.y));
        // A frame lasts until the next stored frame's first picture, or, for the last frame, until
        // the count of pictures added. At frame_rate 2, first 0 and next first 3 give 1500 - 0 =
        // 1500 ms.
        const std::size_t until = i + 1 < frames_.size() ? frames_[i + 1].first : pictures_;
        // The delay numerator is 16 bits with denominator 1000, so the duration is clamped to 1
        // through 65535 ms.
        const auto shown = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(start_ms(until) - start_ms(frame.first), 1, 65535));
        fc.insert(fc.end(), {static_cast<std::uint8_t>(shown >> 8), static_cast<std::uint8_t>(shown), 0x03, 0xE8}); // ms / 1000
        fc.insert(fc.end(), {0, 0});                                                                             // keep, replace
        put_chunk(out, "fcTL", fc);
        // The first frame goes in IDAT, so a reader without animation support still shows it.
        if (i == 0) {
            put_chunk(out, "IDAT", frame.image_data);
        } else {
            std::vector<std::uint8_t> fd;
            // fdAT takes its own number from the shared counter. Frame 0 gets fcTL 0, frame 1 gets
            // fcTL 1 and fdAT 2, frame 2 gets fcTL 3 and fdAT 4.
            put_u32(fd, sequence++);
            fd.insert(fd.end(), frame.image_data.begin(), frame.image_data.end());
            put_chunk(out, "fdAT", fd);
        }
    }
    put_chunk(out, "IEND", {});
    write_file(path, out);
}

} // namespace job
