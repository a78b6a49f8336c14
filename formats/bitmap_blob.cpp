/*
 * Packs id-tagged DIBs into one "GBMP" blob and unpacks them again. pack_bitmap_blob writes the
 * magic, a count, then per bitmap its id, size and bytes, zero-padded to 4 bytes.
 * unpack_bitmap_blob walks the same layout and checks each length against the bytes left before
 * reading it.
 */
#include "bitmap_blob.h"

#include "little_endian.h"

namespace {
using little_endian::put32;

// The top byte is cast to unsigned so that shifting it by 24 stays out of the int's sign bit; the
// caller must leave four bytes at `at`.
std::uint32_t get32(std::span<const std::uint8_t> in, std::size_t at) {
    return in[at] | in[at + 1] << 8 | in[at + 2] << 16 | static_cast<std::uint32_t>(in[at + 3]) << 24;
}
} // namespace

std::vector<std::uint8_t> pack_bitmap_blob(const std::vector<EmbeddedBitmap>& bitmaps) {
    std::vector<std::uint8_t> out = {'G', 'B', 'M', 'P'};
    put32(out, static_cast<std::uint32_t>(bitmaps.size()));
    for (const EmbeddedBitmap& bitmap : bitmaps) {
        put32(out, bitmap.id);
        put32(out, static_cast<std::uint32_t>(bitmap.dib.size()));
        out.insert(out.end(), bitmap.dib.begin(), bitmap.dib.end());
        // Padding the whole output works because the magic, count and each entry header are all 8
        // bytes; a 41-byte total becomes 44.
        out.resize((out.size() + 3) & ~std::size_t{3}, 0);
    }
    return out;
}

bool unpack_bitmap_blob(std::span<const std::uint8_t> blob, std::vector<EmbeddedBitmap>& out) {
    if (blob.size() < 8 || blob[0] != 'G' || blob[1] != 'B' || blob[2] != 'M' || blob[3] != 'P') return false;
    std::uint32_t count = get32(blob, 4);
    std::size_t at = 8;
    for (std::uint32_t i = 0; i < count; ++i) {
        // This subtraction cannot wrap because `at` is kept at or below blob.size().
        if (blob.size() - at < 8) return false;
        std::uint32_t id = get32(blob, at);
        std::uint32_t size = get32(blob, at + 4);
        at += 8;
        if (blob.size() - at < size) return false;
        out.push_back({id, std::vector<std::uint8_t>(blob.begin() + at, blob.begin() + at + size)});
        at = (at + size + 3) & ~std::size_t{3};
        // The last entry's padding may be missing, so `at` is clamped instead of failing.
        if (at > blob.size()) at = blob.size();
    }
    return true;
}
