// Zoom of the shown picture: whole factors 1 to 8 and "fit", turned into
// the size the image view draws the picture at. Drawing is nearest
// neighbour, so a whole factor n shows every picture pixel as an n x n
// block.
#pragma once

#include <cstdint>

constexpr int16_t kZoomFit = 0;        // the whole picture in the area it is given
constexpr int16_t kZoomLargestWhole = -1;  // not chosen yet: the largest whole factor
                                            // that fits the screen, taken at the
                                            // first picture
constexpr int16_t kZoomMin = 1;
constexpr int16_t kZoomMax = 8;
// Drawn sizes stay inside the 16-bit scroll positions.
constexpr int32_t kMaxDrawnSide = 32767;

struct DrawnSize {
  int32_t width, height;
};

// The largest factor 1..8 at which a w x h picture fits inside areaW x
// areaH and stays drawable; 0 when even 1 does not fit.
int16_t LargestFittingZoom(int32_t w, int32_t h, int32_t areaW, int32_t areaH);

// The largest factor 1..8 a w x h picture can be drawn at (1 at least).
int16_t HighestZoom(int32_t w, int32_t h);

// The size a w x h picture is drawn at: a factor 1..8 (cut down to
// HighestZoom), or, for kZoomFit, the largest whole factor that fits
// areaW x areaH, else the largest size of the picture's proportions that
// does (1 x 1 at least).
DrawnSize ZoomedSize(int32_t w, int32_t h, int16_t zoom, int32_t areaW, int32_t areaH);

// The factor one step in (direction +1) or out (-1) from zoom, for a
// w x h picture drawn as drawn (which tells what "fit" shows now): the
// next whole factor above or below the drawn size, within 1..HighestZoom.
int16_t SteppedZoom(int16_t zoom, int direction, int32_t w, int32_t h, DrawnSize drawn);

// Whole notches of wheel turns: rest keeps what is left of a turn of less
// than a notch (a touchpad's small steps); the notches that are now whole,
// positive away from the user.
int WheelNotches(int& rest, int delta);

// The zoom as the status line shows it: empty for a picture drawn at its
// own size, "  3倍" for a whole factor, "  62%" otherwise. At most 16 bytes
// with the NUL.
void ZoomText(char (&text)[16], int32_t w, int32_t h, DrawnSize drawn);
