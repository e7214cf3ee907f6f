// The list keeps two moveable blocks, grown 256 entries at a time: the
// entries in the order the directory search found them, and the name order
// as entry numbers. Every operation of the window works on list
// positions, which go through the index.
#include "thumbnail_list.h"

#include <cstdlib>

#include "brisa.h"
#include "picture_types.h"

namespace {

const ThumbnailList* g_sorting = nullptr;  // qsort's comparison has no context

// Names with their extensions, ASCII case aside; names that differ in case
// only in byte order.
int CompareEntries(const void* a, const void* b) {
  const char* nameA = g_sorting->entries[*static_cast<const uint32_t*>(a)].name;
  const char* nameB = g_sorting->entries[*static_cast<const uint32_t*>(b)].name;
  if (int order = lstrcmpi(nameA, nameB)) return order;
  return lstrcmp(nameA, nameB);
}

void FreeBlocks(ThumbnailList& list) {
  if (list.indexBlock) MYGLOBALUNLOCKFREE(list.indexBlock);
  if (list.entryBlock) MYGLOBALUNLOCKFREE(list.entryBlock);
  list = ThumbnailList{};
}

}  // namespace

void ClearThumbnailList(ThumbnailList& list) {
  for (int i = 0; i < list.count; ++i)
    if (list.entries[i].thumbnail) DeleteObject(list.entries[i].thumbnail);
  FreeBlocks(list);
}

int AddToThumbnailList(ThumbnailList& list, const char* name) {
  char base[MAX_PATH_BYTES];
  MYMAKEPATH(base, name, "", "", nullptr, nullptr);
  if (base[0] == 0 || lstrlen(base) >= kThumbnailNameBytes) return 0;
  if (list.count == list.capacity) {
    bool first = list.capacity == 0;
    int32_t capacity = list.capacity + kThumbnailListGrowth;
    if (!ResizeLockedBlock(list.indexBlock, list.index, capacity * DWORD(sizeof(uint32_t)), first) ||
        !ResizeLockedBlock(list.entryBlock, list.entries, capacity * DWORD(sizeof(ThumbnailEntry)), first)) {
      // A block that could not grow is gone: drop the whole list rather
      // than keep entries that point nowhere.
      ClearThumbnailList(list);
      return -1;
    }
    list.capacity = capacity;
  }
  list.index[list.count] = static_cast<uint32_t>(list.count);
  ThumbnailEntry& entry = list.entries[list.count];
  entry.thumbnail = 0;
  entry.flag = 0;
  lstrcpy(entry.name, base);
  ++list.count;
  return 1;
}

int ScanThumbnailList(ThumbnailList& list, const char* pattern) {
  ClearThumbnailList(list);
  if (!FindPictures(pattern, [&list](const char* name) { return AddToThumbnailList(list, name) >= 0; }))
    return -1;
  if (list.count > 1) {
    g_sorting = &list;
    std::qsort(list.index, static_cast<size_t>(list.count), sizeof(uint32_t), CompareEntries);
    g_sorting = nullptr;
  }
  return list.count;
}

ThumbnailEntry* EntryAt(const ThumbnailList& list, int p) {
  if (p < 0 || p >= list.count) return nullptr;
  return &list.entries[list.index[p]];
}
