// The MAG header's fields, each at its place in the 32 bytes (numbers
// little-endian):
//
//   +0  0x00            +1  machine code    +2  machine flag    +3  screen mode
//   +4  left   +6  top   +8  right   +10  bottom                 16 bits
//   +12 flag A offset   +16 flag B offset   +20 flag B size
//   +24 pixel offset    +28 pixel size                           32 bits
#include "mag_header.h"

namespace {

// Converts the 32-byte MAG header between raw bytes and structs one byte at a time, so neither
// struct padding nor the machine's byte order matters. Reading and writing share these positions,
// which keeps the two directions in step. Loading goes one stage further and rebases the offsets
// to the start of the file, while the writer takes them still relative to the header. No value is
// checked here; whatever the bytes hold is passed on.
constexpr int kAtStart = 0, kAtMachineCode = 1, kAtMachineFlag = 2, kAtScreenMode = 3;
constexpr int kAtLeft = 4, kAtTop = 6, kAtRight = 8, kAtBottom = 10;
constexpr int kAtFlagA = 12, kAtFlagB = 16, kAtFlagBSize = 20, kAtPixels = 24, kAtPixelSize = 28;

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// The high half is widened before the shift, since a WORD would promote to signed int and 0x8000
// or more would reach the sign bit.
DWORD Le32(const BYTE* p) { return Le16(p) | (static_cast<DWORD>(Le16(p + 2)) << 16); }

// Stores the low 16 bits and drops the rest, which lets PutLe32 pass its whole value for the lower
// half.
void PutLe16(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

void PutLe32(BYTE* p, DWORD v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

}  // namespace

void ReadMagHeaderFields(const BYTE raw[kMagHeaderBytes], MagHeaderFields* f) {
  f->headerStart = raw[kAtStart];
  f->machineCode = raw[kAtMachineCode];
  f->machineFlag = raw[kAtMachineFlag];
  f->screenMode = raw[kAtScreenMode];
  f->left = Le16(raw + kAtLeft);
  f->top = Le16(raw + kAtTop);
  f->right = Le16(raw + kAtRight);
  f->bottom = Le16(raw + kAtBottom);
  f->flagAOffset = Le32(raw + kAtFlagA);
  f->flagBOffset = Le32(raw + kAtFlagB);
  f->flagBSize = Le32(raw + kAtFlagBSize);
  f->pixelOffset = Le32(raw + kAtPixels);
  f->pixelSize = Le32(raw + kAtPixelSize);
}

void WriteMagHeaderFields(const MagHeaderFields& f, BYTE raw[kMagHeaderBytes]) {
  raw[kAtStart] = f.headerStart;
  raw[kAtMachineCode] = f.machineCode;
  raw[kAtMachineFlag] = f.machineFlag;
  raw[kAtScreenMode] = f.screenMode;
  PutLe16(raw + kAtLeft, f.left);
  PutLe16(raw + kAtTop, f.top);
  PutLe16(raw + kAtRight, f.right);
  PutLe16(raw + kAtBottom, f.bottom);
  PutLe32(raw + kAtFlagA, f.flagAOffset);
  PutLe32(raw + kAtFlagB, f.flagBOffset);
  PutLe32(raw + kAtFlagBSize, f.flagBSize);
  PutLe32(raw + kAtPixels, f.pixelOffset);
  PutLe32(raw + kAtPixelSize, f.pixelSize);
}

void ParseMagHeader(const BYTE raw[kMagHeaderBytes], int headerOffset, MagHeader* h) {
  MagHeaderFields f;
  ReadMagHeaderFields(raw, &f);
  const DWORD at = static_cast<DWORD>(headerOffset);
  h->headerStart = f.headerStart;
  h->machineCode = f.machineCode;
  h->machineFlag = f.machineFlag;
  h->screenMode = f.screenMode;
  h->displayLeft = f.left;
  h->displayTop = f.top;
  h->displayRight = f.right;
  h->displayBottom = f.bottom;
  // Only offsets are rebased, sizes stay as stored: with the header at 40, a stored 80 becomes
  // 120.
  h->aFlgOff = f.flagAOffset + at;
  h->bFlgOff = f.flagBOffset + at;
  h->bFlgSize = f.flagBSize;
  h->pixelOff = f.pixelOffset + at;
  h->pixelSize = f.pixelSize;
  // Both edges are inclusive, so 0 to 639 gives 640; a right edge below left - 1 wraps round to a
  // large width.
  h->displayWidth = static_cast<WORD>(f.right - f.left + 1);
  h->displayHeight = static_cast<WORD>(f.bottom - f.top + 1);
  h->headerOffset = at;
  h->paletteOffset = static_cast<WORD>(headerOffset + kMagHeaderBytes);
}
