// The pictures the build makes from viewer/resources/*.txt (make_resource).
// The sizes here are checked against the generated definitions.
#pragma once

#include <cstddef>
#include <cstdint>

// toolbar.txt as a BMP file image: file and info headers, 16 colour
// entries, 15 rows of 198 pixels (100 bytes each), bottom row first.
constexpr int kToolbarWidth = 198;
constexpr int kToolbarHeight = 15;
constexpr size_t kToolbarBitmapSize = 14 + 40 + 16 * 4 + 100 * kToolbarHeight;
extern const unsigned char kToolbarBitmap[kToolbarBitmapSize];

// icon.txt as 0xAARRGGBB pixels, top row first.
constexpr int kViewerIconSize = 32;
extern const uint32_t kViewerIconPixels[kViewerIconSize * kViewerIconSize];
