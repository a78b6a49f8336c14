// Numbers appended low byte first, as the Windows file formats here store them.
#pragma once

#include <cstdint>
#include <vector>

namespace little_endian {

inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace little_endian
