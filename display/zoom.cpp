/*
 * Turns a zoom value into a drawn size, and a drawn size back into the next zoom or a status text.
 * HighestZoom caps the factors that fitting, sizing and stepping give. No state is kept between
 * calls: the caller holds the zoom and the wheel remainder.
 */
#include "zoom.h"

#include <algorithm>

#include "messages.h"
#include "platform.h"

int16_t HighestZoom(int32_t w, int32_t h) {
  // The 1 keeps the division defined for an empty picture; a 5000-pixel side gives 32767 / 5000 =
  // 6.
  const int32_t side = std::max<int32_t>({w, h, 1});
  return static_cast<int16_t>(std::clamp<int32_t>(kMaxDrawnSide / side, kZoomMin, kZoomMax));
}

int16_t LargestFittingZoom(int32_t w, int32_t h, int32_t areaW, int32_t areaH) {
  if (w <= 0 || h <= 0 || areaW < w || areaH < h) return 0;
  return static_cast<int16_t>(std::min<int32_t>({areaW / w, areaH / h, HighestZoom(w, h)}));
}

DrawnSize ZoomedSize(int32_t w, int32_t h, int16_t zoom, int32_t areaW, int32_t areaH) {
  if (w <= 0 || h <= 0) return {std::max(w, 0), std::max(h, 0)};
  if (zoom == kZoomFit) {
    if (int16_t whole = LargestFittingZoom(w, h, areaW, areaH)) return {w * whole, h * whole};
    // Smaller than the picture: its proportions, the tighter side filled.
    areaW = std::max(areaW, 1);
    areaH = std::max(areaH, 1);
    // The product is 64-bit so that it cannot overflow. 640 x 480 in 320 x 200 gives height 240,
    // too tall, so the height becomes 200 and the width 266.
    const int32_t heightAtWidth = static_cast<int32_t>(int64_t{h} * areaW / w);
    if (heightAtWidth <= areaH) return {areaW, std::max(1, heightAtWidth)};
    return {std::max<int32_t>(1, static_cast<int32_t>(int64_t{w} * areaH / h)), areaH};
  }
  const int32_t factor = std::clamp<int32_t>(zoom, kZoomMin, HighestZoom(w, h));
  return {w * factor, h * factor};
}

int16_t SteppedZoom(int16_t zoom, int direction, int32_t w, int32_t h, DrawnSize drawn) {
  const int16_t highest = HighestZoom(w, h);
  if (zoom >= kZoomMin) return static_cast<int16_t>(std::clamp(zoom + direction, 1, int{highest}));
  // Fit (or not chosen yet): from the whole factor the drawn size holds.
  const int32_t shown = w > 0 ? drawn.width / w : 1;
  if (shown < 1) return direction > 0 ? kZoomMin : zoom;  // shrunk: in is 1, out stays
  const bool whole = drawn.width == w * shown && drawn.height == h * shown;
  // Drawn 250 wide from 100, shown is 2 and not whole: in goes to 3, out to 2.
  const int32_t next = direction > 0 ? shown + 1 : (whole ? shown - 1 : shown);
  return static_cast<int16_t>(std::clamp<int32_t>(next, 1, highest));
}

int WheelNotches(int& rest, int delta) {
  rest += delta;
  // Division truncates toward zero, so rest keeps its sign: -150 gives -1 notch and leaves -30.
  const int notches = rest / WHEEL_DELTA;
  rest -= notches * WHEEL_DELTA;
  return notches;
}

void ZoomText(char (&text)[16], int32_t w, int32_t h, DrawnSize drawn) {
  text[0] = 0;
  if (w <= 0 || h <= 0 || (drawn.width == w && drawn.height == h)) return;
  const int32_t factor = drawn.width / w;
  if (factor >= 1 && drawn.width == w * factor && drawn.height == h * factor) {
    wsprintf(text, Tr("  %li倍"), static_cast<LONG>(factor));
    return;
  }
  wsprintf(text, "  %li%%", static_cast<LONG>(int64_t{drawn.width} * 100 / w));
}
