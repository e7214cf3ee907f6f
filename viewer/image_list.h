// The viewer's image list: the base names of every file of one directory
// with one extension, sorted with lstrcmp. It grows as far as memory allows.
#pragma once

#include "platform.h"

constexpr int kImageListGrowth = 256;
// One name entry: a base name (no directory, no extension), lower case.
constexpr int kListNameBytes = 256;

struct ImageList {
  int32_t capacity = 0;  // entries the blocks have room for; 0 = no blocks
  HGLOBAL indexBlock = 0;
  HGLOBAL nameBlock = 0;
  HGLOBAL orderBlock = 0;
  uint32_t* index = nullptr;     // name order: a permutation of 0..count-1
  char* names = nullptr;         // capacity entries of kListNameBytes, in found order
  const char** order = nullptr;  // the names in list order, made by Scan
  int32_t count = 0;
};

void ClearImageList(ImageList& list);
// 1 when added, 0 when the name does not fit or memory runs out.
int AddToImageList(ImageList& list, const char* name);
// Clears, adds every normal file matching pattern, sorts; the count.
int ScanImageList(ImageList& list, const char* pattern);
// The list position of path's base name (directory and extension are not
// looked at), -1 when it is not there.
int FindInImageList(const ImageList& list, const char* path);
// The base name of entry i.
const char* NameOf(const ImageList& list, int i);
