/*
 * Encodes the panel's pictures into tile messages and decodes them again. FrameEncoder keeps the
 * last picture taken. changes() compares the candidate tiles against it, encodes only the tiles
 * that differ as XOR deltas, and only then copies them into last_. key() encodes last_ whole.
 * encode() lays out the header and tile indexes and appends the deflated RGB bytes. FrameDecoder
 * checks a message completely before it touches its picture.
 */
#include "frame_codec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace live {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Little-endian: put32(0x12345678) appends 78 56 34 12.
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The caller must already have checked that the bytes read lie inside the span.
std::uint32_t get16(std::span<const std::uint8_t> in, std::size_t at) { return in[at] | in[at + 1] << 8; }
std::uint32_t get32(std::span<const std::uint8_t> in, std::size_t at) { return get16(in, at) | get16(in, at + 2) << 16; }

struct TileBox {
    int x, y, width, height;
};

TileBox tile_box(std::uint32_t index, int tiles_across, int width, int height) {
    // For example, with a width of 100 there are 7 tiles across. Index 6 gives x = 96 and a width
    // of min(16, 4) = 4, and index 8 gives x = 16, y = 16.
    const int x = static_cast<int>(index % tiles_across) * TILE_SIZE, y = static_cast<int>(index / tiles_across) * TILE_SIZE;
    return {x, y, std::min(TILE_SIZE, width - x), std::min(TILE_SIZE, height - y)};
}

} // namespace

// One zlib stream, reset for each message rather than set up anew.
struct FrameEncoder::Deflater {
    z_stream stream{};
    Deflater() {
        if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("zlib cannot start");
    }
    ~Deflater() { deflateEnd(&stream); }
    void append(const std::vector<std::uint8_t>& raw, std::vector<std::uint8_t>& out) {
        // Resetting the stream keeps zlib's allocations. Because the output is first sized to
        // deflateBound, one Z_FINISH call always has room, and the output is then trimmed to what
        // was written.
        deflateReset(&stream);
        const std::size_t start = out.size();
        out.resize(start + deflateBound(&stream, static_cast<uLong>(raw.size())));
        stream.next_in = const_cast<Bytef*>(raw.data());
        stream.avail_in = static_cast<uInt>(raw.size());
        stream.next_out = out.data() + start;
        stream.avail_out = static_cast<uInt>(out.size() - start);
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("the frame cannot be compressed");
        out.resize(out.size() - stream.avail_out);
    }
};

FrameEncoder::FrameEncoder(int width, int height)
    : width_(width), height_(height), tiles_across_((width + TILE_SIZE - 1) / TILE_SIZE),
      tiles_down_((height + TILE_SIZE - 1) / TILE_SIZE), last_(static_cast<std::size_t>(width) * height, 0),
      deflater_(std::make_unique<Deflater>()) {
    // Width and height travel as u16 in the header. last_ starts all zero, so the first changes()
    // compares against black.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) throw std::invalid_argument("panel size out of range");
}

FrameEncoder::~FrameEncoder() = default;

std::vector<std::uint8_t> FrameEncoder::changes(const std::uint32_t* pixels, int stride, std::span<const Area> areas) {
    // With no areas given, every tile is a candidate.
    std::vector<bool> candidate(static_cast<std::size_t>(tiles_across_) * tiles_down_, areas.empty());
    for (const Area& area : areas) {
        // Areas are clamped to the panel. For example, the area {20, 5, 10, 10} gives x0 = 1, x1 =
        // 30, y1 = 15, which marks only tile 1.
        const int x0 = std::max(0, area.x) / TILE_SIZE, y0 = std::max(0, area.y) / TILE_SIZE;
        const int x1 = std::min(width_, area.x + area.width), y1 = std::min(height_, area.y + area.height);
        for (int ty = y0; ty * TILE_SIZE < y1; ++ty) {
            for (int tx = x0; tx * TILE_SIZE < x1; ++tx) candidate[static_cast<std::size_t>(ty) * tiles_across_ + tx] = true;
        }
    }
    std::vector<std::uint32_t> changed;
    for (int ty = 0; ty < tiles_down_; ++ty) {
        for (int tx = 0; tx < tiles_across_; ++tx) {
            const std::uint32_t index = static_cast<std::uint32_t>(ty * tiles_across_ + tx);
            if (!candidate[index]) continue;
            const TileBox box = tile_box(index, tiles_across_, width_, height_);
            for (int y = box.y; y < box.y + box.height; ++y) {
                const std::uint32_t* now = pixels + static_cast<std::ptrdiff_t>(y) * stride + box.x;
                const std::uint32_t* before = last_.data() + static_cast<std::ptrdiff_t>(y) * width_ + box.x;
                // One differing row is enough, so the rest of the tile is skipped.
                if (std::memcmp(now, before, static_cast<std::size_t>(box.width) * sizeof(std::uint32_t)) != 0) {
                    changed.push_back(index);
                    break;
                }
            }
        }
    }
    // The frame number advances even when nothing changed and no message is returned.
    ++frame_;
    if (changed.empty()) return {};
    // This must come before last_ is updated, because encode() XORs with the old pixels. Once
    // last_ holds the new ones, an unchanged pixel encodes as zero.
    std::vector<std::uint8_t> message = encode(FrameKind::CHANGES, changed, pixels, stride, true);
    for (std::uint32_t index : changed) {
        const TileBox box = tile_box(index, tiles_across_, width_, height_);
        for (int y = box.y; y < box.y + box.height; ++y) {
            std::memcpy(last_.data() + static_cast<std::ptrdiff_t>(y) * width_ + box.x, pixels + static_cast<std::ptrdiff_t>(y) * stride + box.x,
                        static_cast<std::size_t>(box.width) * sizeof(std::uint32_t));
        }
    }
    return message;
}

std::vector<std::uint8_t> FrameEncoder::key() const {
    std::vector<std::uint32_t> every(static_cast<std::size_t>(tiles_across_) * tiles_down_);
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::uint32_t>(i);
    // last_ is encoded as it is (no XOR), with width_ as its stride, for every tile index.
    return encode(FrameKind::KEY, every, last_.data(), width_, false);
}

std::vector<std::uint8_t> FrameEncoder::encode(FrameKind kind, std::span<const std::uint32_t> tiles, const std::uint32_t* pixels,
                                               int stride, bool against_last) const {
    // Room for full tiles; edge tiles are smaller, so the vector is trimmed afterwards.
    raw_.resize(tiles.size() * TILE_SIZE * TILE_SIZE * 3);
    std::uint8_t* out = raw_.data();
    for (std::uint32_t index : tiles) {
        const TileBox box = tile_box(index, tiles_across_, width_, height_);
        for (int y = box.y; y < box.y + box.height; ++y) {
            const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            const std::uint32_t* last = last_.data() + static_cast<std::ptrdiff_t>(y) * width_;
            for (int x = box.x; x < box.x + box.width; ++x) {
                // The top byte is dropped: three bytes per pixel, red first.
                const std::uint32_t p = against_last ? row[x] ^ last[x] : row[x];
                *out++ = static_cast<std::uint8_t>(p >> 16);
                *out++ = static_cast<std::uint8_t>(p >> 8);
                *out++ = static_cast<std::uint8_t>(p);
            }
        }
    }
    raw_.resize(static_cast<std::size_t>(out - raw_.data()));
    std::vector<std::uint8_t> message;
    message.reserve(FRAME_HEADER_BYTES + 4 * tiles.size() + raw_.size() / 4);
    // The header adds up to FRAME_HEADER_BYTES: 1 + 1 + 2 + 4 + 2 + 2 + 4 = 16 bytes.
    message.push_back(static_cast<std::uint8_t>(kind));
    message.push_back(0);
    put16(message, TILE_SIZE);
    put32(message, frame_);
    put16(message, static_cast<std::uint32_t>(width_));
    put16(message, static_cast<std::uint32_t>(height_));
    put32(message, static_cast<std::uint32_t>(tiles.size()));
    for (std::uint32_t index : tiles) put32(message, index);
    deflater_->append(raw_, message);
    return message;
}

bool FrameDecoder::apply(std::span<const std::uint8_t> message) {
    if (message.size() < FRAME_HEADER_BYTES) return false;
    const auto kind = static_cast<FrameKind>(message[0]);
    if ((kind != FrameKind::KEY && kind != FrameKind::CHANGES) || get16(message, 2) != TILE_SIZE) return false;
    const int width = static_cast<int>(get16(message, 8)), height = static_cast<int>(get16(message, 10));
    const std::uint32_t count = get32(message, 12);
    // A CHANGES message must match the current size. Since width_ starts at 0, changes that arrive
    // before any key are refused.
    if (width == 0 || height == 0 || (kind == FrameKind::CHANGES && (width != width_ || height != height_))) return false;
    // Bounding the count by the bytes that remain keeps every index read inside the message.
    if (count > (message.size() - FRAME_HEADER_BYTES) / 4) return false;
    const int tiles_across = (width + TILE_SIZE - 1) / TILE_SIZE, tiles_down = (height + TILE_SIZE - 1) / TILE_SIZE;
    std::size_t expected = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t index = get32(message, FRAME_HEADER_BYTES + 4 * i);
        // An index past the last tile refuses the message.
        if (index >= static_cast<std::uint32_t>(tiles_across * tiles_down)) return false;
        const TileBox box = tile_box(index, tiles_across, width, height);
        expected += static_cast<std::size_t>(box.width) * box.height * 3;
    }
    std::vector<std::uint8_t> raw(expected);
    uLongf unpacked = static_cast<uLongf>(expected);
    const std::size_t data = FRAME_HEADER_BYTES + 4 * static_cast<std::size_t>(count);
    // The data must inflate to exactly the sum of the listed tiles' bytes. Nothing is changed
    // until this point, so a refused message leaves the picture as it was.
    if (uncompress(raw.data(), &unpacked, message.data() + data, static_cast<uLong>(message.size() - data)) != Z_OK ||
        unpacked != expected) {
        return false;
    }
    // Only a key sets the size; it starts from black, so the tiles it does not list stay zero.
    if (kind == FrameKind::KEY) {
        width_ = width;
        height_ = height;
        pixels_.assign(static_cast<std::size_t>(width) * height, 0);
    }
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const TileBox box = tile_box(get32(message, FRAME_HEADER_BYTES + 4 * i), tiles_across, width, height);
        for (int y = box.y; y < box.y + box.height; ++y) {
            for (int x = box.x; x < box.x + box.width; ++x, at += 3) {
                const std::uint32_t p = static_cast<std::uint32_t>(raw[at]) << 16 | raw[at + 1] << 8 | raw[at + 2];
                std::uint32_t& pixel = pixels_[static_cast<std::size_t>(y) * width + x];
                // A key sets the pixel; a change XORs into it, which undoes the encoder's XOR
                // against the same old pixel.
                pixel = kind == FrameKind::KEY ? p : pixel ^ p;
            }
        }
    }
    return true;
}

} // namespace live
