#pragma once

#include <cstdint>

namespace vz {

// Packs the low 16 bits of two values into one 32-bit word (low word first).
constexpr std::uint32_t makeLong(std::uint32_t low, std::uint32_t high) {
  return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16);
}

// The packed colour value: red in bits 0-7, green in 8-15, blue in 16-23, each taken as a byte.
constexpr std::uint32_t colorRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}

}  // namespace vz
