// The pictures the build makes from filer/resources/*.txt (make_resource):
// 0xAARRGGBB pixels, top row first. A picture of another size does not
// compile.
#pragma once

#include <cstdint>

constexpr int kFilerPictureSize = 32;
constexpr int kFilerPicturePixels = kFilerPictureSize * kFilerPictureSize;

extern const uint32_t kFilerIconPixels[kFilerPicturePixels];
extern const uint32_t kFilerDropRefusedPixels[kFilerPicturePixels];
extern const uint32_t kFilerDropSinglePixels[kFilerPicturePixels];
extern const uint32_t kFilerDropMultiplePixels[kFilerPicturePixels];
