// The MAG file's identification text and 32-byte header: their layout,
// and the one pair of routines that reads and writes the header's fields.
// The rest of the format is described in mag_decoder.cpp.
#pragma once

#include "kernel.h"

// The identification text at file offset 0: the signature, the machine
// code, then the user name, 32 bytes in all.
constexpr char kMagSignature[] = "MAKI02  ";
constexpr int kMagSignatureBytes = 8;
constexpr int kMagMachineStart = 8;    // identification bytes 8..11: the machine code
constexpr int kMagUserNameStart = 12;  // identification bytes 12..31: the user name
constexpr int kMagIdBytes = 32;
constexpr int kMagHeaderBytes = 32;  // header, at the file's first byte 0x00

// screenMode bits.
constexpr BYTE kScreenMode256 = 0x80;     // bit 7: 256 colours, else 16
constexpr BYTE kScreenMode200Line = 0x01;  // bit 0: every row is shown twice

// The 32 header bytes as stored: the offsets count from the header's first
// byte.
struct MagHeaderFields {
  BYTE headerStart, machineCode, machineFlag, screenMode;
  WORD left, top, right, bottom;  // the display rectangle, inclusive
  DWORD flagAOffset, flagBOffset, flagBSize, pixelOffset, pixelSize;
};
void ReadMagHeaderFields(const BYTE raw[kMagHeaderBytes], MagHeaderFields* fields);
void WriteMagHeaderFields(const MagHeaderFields& fields, BYTE raw[kMagHeaderBytes]);

// A header as loaded: the fields, with the offsets made file offsets, then
// the derived values.
struct MagHeader {
  BYTE headerStart, machineCode, machineFlag, screenMode;
  WORD displayLeft, displayTop, displayRight, displayBottom;  // inclusive
  DWORD aFlgOff, bFlgOff, bFlgSize, pixelOff, pixelSize;      // file offsets
  WORD displayWidth, displayHeight;  // right - left + 1, bottom - top + 1 (16 bits)
  DWORD headerOffset, paletteOffset;
};

// The 32 header bytes at file offset headerOffset as a MagHeader.
void ParseMagHeader(const BYTE raw[kMagHeaderBytes], int headerOffset, MagHeader* header);
