// Pixels that are not square: a Pi file records its pixels' aspect n:m,
// n the width and m the height of a pixel (0:0 and n = m: square). A
// picture is shown with its pixels made square by stretching it along the
// pixel's longer side; its own pixels stay as stored.
#pragma once

#include "dib_image.h"

// Whether n:m asks for a stretch: both nonzero and different.
bool AspectStretches(int n, int m);

// The size a width x height picture of n:m pixels is shown at: wider by
// n / m when n > m, taller by m / n when m > n (rounded to the nearest
// pixel), else as it is. A size beyond what an image may have (a side over
// 32767 or more than kMaxImagePixels) gives the picture's own size.
void AspectSize(int32_t width, int32_t height, int n, int m, int32_t* shownWidth, int32_t* shownHeight);

// A new image of source stretched to AspectSize by nearest neighbour, with
// its colour table and colour count. 0 when n:m asks for no stretch (or the
// stretch is refused as too large) or there is no memory: shown is then
// left empty.
int StretchToAspect(HDC hdc, const DibImage& source, int n, int m, DibImage* shown);
