// What the Pi decoder and encoder share: the file's fixed marks and limits,
// the move-to-front colour lists and the three code tables of the stream.
//
// Stream bits run most significant first within each byte. Pixels come in
// pairs; the picture is preceded by two virtual rows.
//
//   colour code (index into the list of the previous colour)
//     1 0 -> 0      1 1 -> 1      0 0 0 -> 2      0 0 1 -> 3
//     0 1 0 b b -> 4 + bb         0 1 1 b b b -> 8 + bbb
//
//   position code (where the next pairs are copied from, distance back)
//     0 0 -> 0: 2 pixels if the last two are equal, else 4
//     0 1 -> 1: one row         1 0 -> 2: two rows
//     1 1 0 -> 3: one row less one pixel   1 1 1 -> 4: one row plus one pixel
//   The position code of the copy just before starts a colour run instead:
//   pairs of colour codes, each pair followed by a bit, 1 = another pair.
//
//   length code (pairs):  n bits 1, a bit 0, n value bits b: 2^n + b
#pragma once

#include <array>
#include <cstdint>

#include "kernel.h"

constexpr BYTE kPiSignature[2] = {'P', 'i'};
constexpr BYTE kPiCommentEnd = 0x1A;  // ends the comment
constexpr BYTE kPiDummyEnd = 0x00;    // ends the bytes after the comment
// Fixed header fields after the dummy: mode, n, m, plane, saver, extension length.
constexpr DWORD kPiFixedHeaderBytes = 10;
constexpr DWORD kPiSizeFieldBytes = 4;  // width and height, big-endian
// Header offsets are 16-bit: the header starts below 32768, the palette below 65536.
constexpr DWORD kPiHeaderOffsetLimit = 32768;
constexpr DWORD kPiDataOffsetLimit = 65536;

constexpr int kPiColors = 16;        // the stream codes 16 colours whatever the plane
constexpr BYTE kPiPlane16 = 4;       // bits per pixel of a 16-colour file
constexpr BYTE kPiPlane256 = 8;      // 256 colours: not read
constexpr char kPiSaverName[4] = {'K', 'o', 'v', 'a'};

// A colour list holds the 16 indexes in 4-bit entries, entry 0 lowest.
// List p starts as p, p - 1, ..., p + 1 (mod 16).
constexpr uint64_t InitialColorList(int p) {
  uint64_t list = 0;
  for (int j = 0; j < kPiColors; ++j) list |= static_cast<uint64_t>((p - j) & 15) << (4 * j);
  return list;
}

constexpr int ColorAt(uint64_t list, int i) { return static_cast<int>(list >> (4 * i)) & 15; }

// Moves entry i to the front; entries 0 .. i - 1 move one place back.
constexpr uint64_t MoveToFront(uint64_t list, int i) {
  uint64_t moved = (uint64_t{2} << (4 * i + 3)) - 1;  // entries 0 .. i
  return (list & ~moved) | ((list << 4) & moved) | static_cast<uint64_t>(ColorAt(list, i));
}

struct PiCode {
  BYTE bits;    // right-aligned
  BYTE length;  // in bits
};

// Colour code of list index 0 .. 15.
constexpr PiCode kPiColorCodes[kPiColors] = {
    {0b10, 2},     {0b11, 2},     {0b000, 3},    {0b001, 3},    {0b01000, 5},  {0b01001, 5},
    {0b01010, 5},  {0b01011, 5},  {0b011000, 6}, {0b011001, 6}, {0b011010, 6}, {0b011011, 6},
    {0b011100, 6}, {0b011101, 6}, {0b011110, 6}, {0b011111, 6},
};
constexpr int kPiColorCodeMaxBits = 6;

// Position code of positions 0 .. 4.
constexpr int kPiPositions = 5;
constexpr PiCode kPiPositionCodes[kPiPositions] = {
    {0b00, 2}, {0b01, 2}, {0b10, 2}, {0b110, 3}, {0b111, 3},
};
constexpr int kPiPositionCodeMaxBits = 3;
constexpr int kPiNoPosition = kPiPositions;  // equals no position code

// Position 0 copies from 2 pixels back when the last two pixels are equal,
// else from 4.
constexpr DWORD kPiLeftEqual = 2;
constexpr DWORD kPiLeftDiffer = 4;

// For each value of the next `bits` stream bits: the code it begins with
// (value = table index) and that code's length.
template <int bits, int count>
constexpr std::array<PiCode, 1 << bits> MakePiLookup(const PiCode (&codes)[count]) {
  std::array<PiCode, 1 << bits> lookup{};
  for (int v = 0; v < (1 << bits); ++v)
    for (int i = 0; i < count; ++i)
      if ((v >> (bits - codes[i].length)) == codes[i].bits)
        lookup[v] = {static_cast<BYTE>(i), codes[i].length};
  return lookup;
}
