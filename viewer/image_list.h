// The viewer's image list: the names of every file of one directory with one
// extension (in any case), or of all its pictures (picture_types.h), sorted
// by the name without its extension, ASCII case aside (lstrcmpi), names that
// are the same so in byte order. It grows as far as memory allows.
#pragma once

#include "platform.h"

constexpr int kImageListGrowth = 256;
// One name entry: a file name with its extension, no directory, as on disk.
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
// Clears, adds every normal file pattern lists, sorts; the count.
int ScanImageList(ImageList& list, const char* pattern);
// The list position of path's file name (the directory is not looked at):
// the entry of that exact name, else one that differs from it only in case;
// -1 when there is none.
int FindInImageList(const ImageList& list, const char* path);
// The file name of entry i.
const char* NameOf(const ImageList& list, int i);
