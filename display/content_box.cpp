/*
 * Peels blank edges off in the order top, bottom, left, right, so that the column scans read only
 * the rows between the first and last that differ.
 */
#include "content_box.h"

void FindContentBox(RECT* box, const BYTE* bits, int32_t stride, int32_t width, int32_t height,
                    uint32_t blank) {
  if (!box || !bits || stride <= 0 || width <= 0 || height <= 0 || width > stride) return;
  const BYTE b = static_cast<BYTE>(blank);
  auto differs = [&](int32_t x, int32_t y) { return bits[int64_t(y) * stride + x] != b; };
  auto rowDiffers = [&](int32_t y) {
    for (int32_t x = 0; x < width; ++x)
      if (differs(x, y)) return true;
    return false;
  };
  auto columnDiffers = [&](int32_t x, int32_t top, int32_t bottom) {
    for (int32_t y = top; y <= bottom; ++y)
      if (differs(x, y)) return true;
    return false;
  };
  int32_t top = 0;
  while (top < height && !rowDiffers(top)) ++top;
  if (top == height) return;
  // Row top is known to differ, so neither this scan nor the one for left needs a bounds check.
  int32_t bottom = height - 1;
  while (!rowDiffers(bottom)) --bottom;
  int32_t left = 0;
  while (!columnDiffers(left, top, bottom)) ++left;
  int32_t right = width - 1;
  while (right > left && !columnDiffers(right, top, bottom)) --right;
  // An edge beyond 32767 would not survive these casts.
  box->left = static_cast<int16_t>(left);
  box->top = static_cast<int16_t>(top);
  box->right = static_cast<int16_t>(right);
  box->bottom = static_cast<int16_t>(bottom);
}
