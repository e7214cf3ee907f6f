// The interface between the thumbnail filer and its decoder plug-ins. A
// plug-in is a shared library exporting one C function, "ImageDecode":
//
//   int ImageDecode(HWND hwnd, const char* path, int command, void* param);
//
//   command 2 (kDecodeGetSize): param is a DecodeSize; the plug-in stores
//             the picture's width and height there.
//   command 3 (kDecodeImage):   param is the filer's PutProc; the plug-in
//             decodes the whole picture and hands its pixels over through
//             it, in bands, in any order, before it returns.
//
// 0 means success, anything else failure. path is the file's full path
// (CP932); hwnd is the filer's window.
//
// PutProc(x, y, width, lines, stride, data) receives `lines` rows starting at
// picture row y (0 = top), each `width` pixels from column x; row k starts
// at data + k * stride, 3 bytes a pixel: blue, green, red. It returns 0.
#pragma once

#include <cstdint>

#include "user.h"

constexpr int kDecodeGetSize = 2;
constexpr int kDecodeImage = 3;

struct DecodeSize {
  int16_t width;
  int16_t height;
};

using PutProc = int (*)(int x, int y, int width, int lines, int stride, char* data);
using ImageDecodeProc = int (*)(HWND hwnd, const char* path, int command, void* param);

constexpr const char* kImageDecodeName = "ImageDecode";
