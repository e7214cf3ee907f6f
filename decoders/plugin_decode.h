// The decoding behind the three decoder plug-ins (deckova.so for MAG and
// MAKI01, deckpi.so for Pi, deckdib.so for BMP): each plug-in's ImageDecode is
// DecodeImageFile with its own format.
#pragma once

#include "image_decode.h"

// Which of the system's decoders a plug-in reads its files with; the file's
// extension plays no part (kMag: MAG, or MAKI01 by its signature).
enum class PluginFormat { kMag, kPi, kBmp };

// Results other than 0 (success).
constexpr int kDecodeBadRequest = 1;  // unknown command, or no path or param
constexpr int kDecodeUnreadable = 2;  // missing, damaged, not of the format, or
                                      // larger than the size record holds

// Rows handed over per PutProc call.
constexpr int kDecodeBandRows = 16;

// ImageDecode of the plug-in for format. Command 2 stores the picture's size
// in the DecodeSize param points to; command 3 calls the PutProc param is,
// once per band of kDecodeBandRows rows (the last band may be shorter), the
// bottom band first, each band one buffer of 24-bit rows (blue, green, red)
// taken from the picture's colour table. The file is decoded anew for each
// call and everything is released before it returns.
int DecodeImageFile(PluginFormat format, HWND hwnd, const char* path, int command, void* param);
// DecodeImageFile on a file's bytes held in memory.
int DecodeImageBytes(PluginFormat format, const BYTE* data, size_t size, int command, void* param);
