// The viewer's words for what went wrong: why a picture could not be shown
// or saved, as the decoders and encoders report it.
#pragma once

#include "image_error.h"

// A short reason for error in the user's language ("データが途中で切れています");
// a write that failed for a named cause says so on a second line.
const char* ImageErrorReason(ImageError error);
