// The kinds of picture the two programs list, and the folder patterns that
// name one of them or all of them. A pattern is a folder and a last part:
// "*" with one extension ("/pics/*.mag", matched without regard to case),
// or kAllPicturesPattern for every kind at once.
#pragma once

#include <functional>
#include <iterator>

#include "platform.h"

struct PictureType {
  const char* name;       // as a menu names it
  const char* extension;  // with its dot, lower case
};

// In the order a choice of them lists them.
inline constexpr PictureType kPictureTypes[] = {
    {"MAG", ".mag"},
    {"Pi", ".pi"},
    {"MKI", ".mki"},
    {"BMP", ".bmp"},
};
inline constexpr int kPictureTypeCount = static_cast<int>(std::size(kPictureTypes));
// The choice after the kinds: all of them.
inline constexpr int kAllPictureTypes = kPictureTypeCount;

// The last part of a pattern of every kind: the kinds' own patterns in the
// order of their names, as a file dialog's filter writes them.
constexpr const char* kAllPicturesPattern = "*.bmp;*.mag;*.mki;*.pi";

// The kind of name by its extension (any case); -1 for none.
int PictureTypeOf(const char* name);
// The kind a pattern lists: kAllPictureTypes, a kind, or -1 (a pattern of
// some other extension, or none).
int PatternType(const char* pattern);
// The pattern of kind type (or kAllPictureTypes) in the folder of path (a
// file or a pattern; its last part is replaced) into out (MAX_PATH_BYTES).
// Empty when it does not fit.
void TypePattern(char* out, const char* path, int type);
// Every normal file pattern lists, in the order the directory search finds
// them, into add; stops early when add returns false. false when stopped.
bool FindPictures(const char* pattern, const std::function<bool(const char* name)>& add);
