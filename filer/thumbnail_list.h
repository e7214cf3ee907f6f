// The filer's list: every file of one directory that its pattern lists (one
// extension, or all pictures: picture_types.h), sorted by name and extension
// without regard to ASCII case (names that differ in case only in byte
// order), each with the thumbnail once it has been decoded. It grows as far
// as memory allows.
#pragma once

#include "platform.h"

constexpr int kThumbnailListGrowth = 256;
// A name and extension as on disk, with its NUL (a host file name has at
// most 255 bytes).
constexpr int kThumbnailNameBytes = 256;

struct ThumbnailEntry {
  HBITMAP thumbnail;  // 0 until decoded
  BYTE flag;          // always 0
  char name[kThumbnailNameBytes];
};

struct ThumbnailList {
  int32_t capacity = 0;  // entries the blocks have room for; 0 = no blocks
  HGLOBAL indexBlock = 0;
  HGLOBAL entryBlock = 0;
  uint32_t* index = nullptr;          // list position -> entry number, name order
  ThumbnailEntry* entries = nullptr;  // in the order the directory returned them
  int32_t count = 0;
};

// Deletes every thumbnail and frees both blocks; the list is empty.
void ClearThumbnailList(ThumbnailList& list);
// Adds name's name and extension as given. 1 when added; 0 when the name
// is empty or too long, or -1 when the blocks cannot grow: the list is then
// empty (cleared rather than left with entries that point nowhere).
int AddToThumbnailList(ThumbnailList& list, const char* name);
// Clears, adds every normal file pattern lists and sorts; the count, or
// -1 (the list empty) when memory ran out before every file was listed.
int ScanThumbnailList(ThumbnailList& list, const char* pattern);
// The entry at list position p, null outside the list.
ThumbnailEntry* EntryAt(const ThumbnailList& list, int p);
