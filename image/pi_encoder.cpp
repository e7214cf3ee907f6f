// Pi files, as this writer makes them (layout and codes as the reader takes
// them, pi_decoder.cpp and pi_codes.h; numbers big-endian):
//
//   bytes   content
//   2       "Pi"
//   any     the comment, without 0x1A bytes (which would end it)
//   2       0x1A 0x00: end of the comment, and a dummy of the 0x00 alone
//   4       mode, n, m (0 unless given), plane 4
//   4       saver ("Kova" unless given)
//   2       extension length 0
//   2 + 2   width W (the whole rows), height H
//   48      palette: colour entries 0 .. 15 as red, green, blue
//   rest    the pixel stream, ended by 32 zero bits
//
// The stream is built over a pixel sequence of two virtual rows (the
// picture's first pair repeated), the picture, its last pixel once more when
// W x H is odd, and six bytes 0xFF that end every comparison. From the
// picture's first pair p on:
//   - the colour codes of pixels p and p + 1 (from list 0 and list of p);
//     p stays, so the first pair is coded again by the first copy;
//   - a copy: of positions 0 .. 4, except the one the copy just before used,
//     the one whose source agrees with the pairs at p for most pairs, the
//     lower position on ties; its position and length codes, p moves on;
//   - when no other position agrees for one pair: a colour run, opened by
//     the position code of the copy before. Each pair's two colour codes,
//     then bit 0 when a copy (from any position) agrees at the next pair,
//     which follows, or bit 1 for another pair. No bit follows the last
//     pair of the picture.
#include "pi_encoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "pi_codes.h"

namespace {

constexpr BYTE kEndMark = 0xFF;  // no pixel of a 16-colour picture
constexpr size_t kEndMarkBytes = 6;
constexpr size_t kCompareOverrun = 8;  // word compares read this far past the marks
constexpr int kEndZeroBits = 32;
// The header must start below its 16-bit limit: "Pi", comment, 0x1A 0x00.
constexpr size_t kMaxCommentBytes = kPiHeaderOffsetLimit - 1 - 4;
constexpr WORD kMaxSide = 0xFFFF;  // width and height are 16-bit fields

// ---- Header ----------------------------------------------------------------

void PutBigEndian16(std::vector<BYTE>* out, WORD value) {
  out->push_back(HIBYTE(value));
  out->push_back(LOBYTE(value));
}

// Everything in front of the stream.
std::vector<BYTE> MakeHeader(const char* comment, const RGBQUAD* colors, const PiWriteFields& fields,
                             WORD width, WORD height) {
  std::vector<BYTE> out(std::begin(kPiSignature), std::end(kPiSignature));
  for (const char* c = comment; c && *c && out.size() < 2 + kMaxCommentBytes; ++c)
    if (static_cast<BYTE>(*c) != kPiCommentEnd) out.push_back(static_cast<BYTE>(*c));
  out.push_back(kPiCommentEnd);
  out.push_back(kPiDummyEnd);
  out.insert(out.end(), {fields.mode, fields.n, fields.m, kPiPlane16});
  const bool saverGiven = fields.saver && fields.saver[0];
  for (size_t i = 0; i < sizeof kPiSaverName; ++i)
    out.push_back(static_cast<BYTE>(saverGiven ? fields.saver[i] : kPiSaverName[i]));
  PutBigEndian16(&out, 0);  // no extension
  PutBigEndian16(&out, width);
  PutBigEndian16(&out, height);
  for (int i = 0; i < kPiColors; ++i)
    out.insert(out.end(), {colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue});
  return out;
}

// ---- Pixel sequence ------------------------------------------------------------

// Builds the sequence the stream is made from (see the top). Pixels of 16
// or more are refused within the image's width; in the padding columns
// beyond it, whose contents carry no meaning, they are written as 0.
int MakePixelSequence(const BYTE* bits, size_t visible, size_t w, size_t h,
                      std::vector<BYTE>* pixels) {
  const size_t count = w * h;
  visible = std::min(visible, w);
  pixels->assign(2 * w + count + 1 + kEndMarkBytes + kCompareOverrun, 0);
  BYTE* const picture = pixels->data() + 2 * w;
  BYTE* out = picture;
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      BYTE v = bits[y * w + x];
      if (v >= kPiColors) {
        if (x < visible) return 0;
        v = 0;
      }
      *out++ = v;
    }
  }
  if (count & 1) {
    *out = out[-1];
    ++out;
  }
  std::memset(out, kEndMark, kEndMarkBytes);
  for (size_t i = 0; i < 2 * w; i += 2) {
    (*pixels)[i] = picture[0];
    (*pixels)[i + 1] = picture[1];
  }
  return 1;
}

// ---- Stream ------------------------------------------------------------------

struct BitWriter {
  std::vector<BYTE> bytes;
  uint64_t pending = 0;  // the low pendingBits bits are not yet stored
  int pendingBits = 0;
};

// Appends the low count (1 .. 32) bits of value, the highest first.
void PutBits(BitWriter* out, int count, DWORD value) {
  out->pending = (out->pending << count) | (value & ((uint64_t{1} << count) - 1));
  out->pendingBits += count;
  while (out->pendingBits >= 8) {
    out->pendingBits -= 8;
    out->bytes.push_back(static_cast<BYTE>(out->pending >> out->pendingBits));
  }
}

// Stores a partly filled last byte, its unused bits 0.
void FlushBits(BitWriter* out) {
  if (out->pendingBits > 0)
    out->bytes.push_back(static_cast<BYTE>(out->pending << (8 - out->pendingBits)));
  out->pendingBits = 0;
}

struct Encoder {
  const BYTE* pixels;  // the pixel sequence
  size_t distance[kPiPositions];
  uint64_t lists[kPiColors];
  BitWriter out;
};

void PutCode(Encoder* e, const PiCode& code) { PutBits(&e->out, code.length, code.bits); }

// The code of color's place in the list of previous; color moves to its front.
void PutColor(Encoder* e, int color, int previous) {
  uint64_t& list = e->lists[previous];
  int i = 0;
  while (ColorAt(list, i) != color) ++i;
  PutCode(e, kPiColorCodes[i]);
  list = MoveToFront(list, i);
}

// n = floor(log2 pairs): n bits 1, a bit 0, then the low n bits of pairs.
void PutLength(Encoder* e, DWORD pairs) {
  int n = std::bit_width(pairs) - 1;
  if (n == 0) {
    PutBits(&e->out, 1, 0);
    return;
  }
  PutBits(&e->out, n + 1, static_cast<DWORD>((uint64_t{2} << n) - 2));
  PutBits(&e->out, n, pairs);
}

// The number of pairs at here that equal those at source. The end marks stop
// it: source lies before here, so here reaches them first.
size_t AgreeingPairs(const BYTE* source, const BYTE* here) {
  for (size_t offset = 0;; offset += 8) {
    uint64_t a, b;
    std::memcpy(&a, source + offset, sizeof a);
    std::memcpy(&b, here + offset, sizeof b);
    if (a == b) continue;
    uint64_t differ = a ^ b;
    int byte = std::endian::native == std::endian::little ? std::countr_zero(differ) / 8
                                                          : std::countl_zero(differ) / 8;
    return (offset + static_cast<size_t>(byte)) / 2;
  }
}

// The position (not excluded) whose source agrees longest with the pairs at
// pixel p, the lowest on ties; false when none agrees for one pair.
bool FindMatch(const Encoder& e, size_t p, int excluded, int* best, size_t* bestLength) {
  const BYTE* px = e.pixels;
  *bestLength = 0;
  for (int k = 0; k < kPiPositions; ++k) {
    if (k == excluded) continue;
    size_t back = e.distance[k];
    if (k == 0) back = px[p - 2] == px[p - 1] ? kPiLeftEqual : kPiLeftDiffer;
    size_t length = AgreeingPairs(px + p - back, px + p);
    if (length > *bestLength) {
      *bestLength = length;
      *best = k;
    }
  }
  return *bestLength > 0;
}

void EncodePiData(Encoder* e, size_t w, size_t h) {
  const BYTE* px = e->pixels;
  const size_t distance[kPiPositions] = {0, w, 2 * w, w - 1, w + 1};
  std::memcpy(e->distance, distance, sizeof distance);
  for (int p = 0; p < kPiColors; ++p) e->lists[p] = InitialColorList(p);

  size_t p = 2 * w;
  const size_t end = p + w * h;
  PutColor(e, px[p], 0);
  PutColor(e, px[p + 1], px[p]);
  // The virtual rows hold the first pair, so the first search always finds.
  int last = kPiNoPosition;
  int k = 0;
  size_t length = 0;
  bool found = FindMatch(*e, p, last, &k, &length);
  while (p < end) {
    if (found) {
      PutCode(e, kPiPositionCodes[k]);
      PutLength(e, static_cast<DWORD>(length));
      last = k;
      p += 2 * length;
      if (p < end) found = FindMatch(*e, p, last, &k, &length);
      continue;
    }
    // Repeating the position just used opens a colour run.
    PutCode(e, kPiPositionCodes[last]);
    last = kPiNoPosition;
    for (;;) {
      PutColor(e, px[p], px[p - 1]);
      PutColor(e, px[p + 1], px[p]);
      p += 2;
      if (p >= end) break;
      found = FindMatch(*e, p, kPiNoPosition, &k, &length);
      PutBits(&e->out, 1, found ? 0 : 1);
      if (found) break;
    }
  }
  PutBits(&e->out, kEndZeroBits, 0);
  FlushBits(&e->out);
}

}  // namespace

int EncodePiBytes(const BYTE* bits, LONG w, LONG h, LONG visibleWidth, const RGBQUAD* colors,
                  const char* comment, const PiWriteFields& fields, std::vector<BYTE>* out,
                  ImageError* error) {
  if (!bits || w <= 0 || h <= 0) return Fail(error, ImageError::kBadHeader);
  if (w > kMaxSide || h > kMaxSide ||
      static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxImagePixels)
    return Fail(error, ImageError::kTooLarge);
  // A one-pixel row would make position 3 a copy of the pixel itself.
  if (w < 2) return Fail(error, ImageError::kBadWidth);
  try {
    Encoder encoder;
    std::vector<BYTE> pixels;
    if (!MakePixelSequence(bits, visibleWidth < 0 ? 0 : static_cast<size_t>(visibleWidth),
                           static_cast<size_t>(w), static_cast<size_t>(h), &pixels))
      return Fail(error, ImageError::kTooManyColors);
    encoder.pixels = pixels.data();
    EncodePiData(&encoder, static_cast<size_t>(w), static_cast<size_t>(h));
    *out = MakeHeader(comment, colors, fields, static_cast<WORD>(w), static_cast<WORD>(h));
    out->insert(out->end(), encoder.out.bytes.begin(), encoder.out.bytes.end());
  } catch (const std::bad_alloc&) {
    return Fail(error, ImageError::kOutOfMemory);
  }
  return 1;
}
