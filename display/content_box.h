// The content box of a picture: the smallest rectangle holding every pixel
// that differs from the blank value. Used by the full-screen display and by
// copying without blank margins.
#pragma once

#include <cstdint>

#include "platform.h"

// box comes in as (0, 0, width - 1, height - 1) and leaves as the content
// box (inclusive edges); a picture that is blank throughout keeps it whole.
// Only the low byte of blank is compared.
void FindContentBox(RECT* box, const BYTE* bits, int32_t stride, int32_t width, int32_t height,
                    uint32_t blank);
