// The image list keeps its names (file names as the disk has them, with
// their extensions, since entries may differ in case only) in two moveable
// blocks, grown 256 entries at a time: the names in the order the directory
// search found them, and the sort order as positions into them. Scan adds a
// third block, the names as pointers in list order, for the image loader.
#include "image_list.h"

#include <cstdlib>
#include <cstring>

#include "brisa.h"
#include "picture_types.h"

namespace {

char* Entry(const ImageList& list, int position) {
  return list.names + static_cast<size_t>(position) * kListNameBytes;
}

// The file name of path with its extension.
void FileName(char* out, const char* path) { MYMAKEPATH(out, path, "", "", nullptr, nullptr); }

// name without its extension ('.' is never the second byte of a
// double-byte character).
void BaseName(char* out, const char* name) {
  lstrcpy(out, name);
  char* dot = std::strrchr(out, '.');
  if (dot && dot != out) *dot = 0;
}

// Base names without regard to case; names that are the same so (they
// differ in case only, or in the extension's case) in byte order.
int CompareNames(const char* a, const char* b) {
  char baseA[kListNameBytes], baseB[kListNameBytes];
  BaseName(baseA, a);
  BaseName(baseB, b);
  if (int order = lstrcmpi(baseA, baseB)) return order;
  return lstrcmp(a, b);
}

const ImageList* g_sorting = nullptr;  // qsort's comparison has no context

int CompareEntries(const void* a, const void* b) {
  return CompareNames(Entry(*g_sorting, static_cast<int>(*static_cast<const uint32_t*>(a))),
                      Entry(*g_sorting, static_cast<int>(*static_cast<const uint32_t*>(b))));
}

}  // namespace

void ClearImageList(ImageList& list) {
  if (list.capacity != 0) {
    MYGLOBALUNLOCKFREE(list.indexBlock);
    MYGLOBALUNLOCKFREE(list.nameBlock);
  }
  if (list.orderBlock) MYGLOBALUNLOCKFREE(list.orderBlock);
  list = ImageList{};
}

int AddToImageList(ImageList& list, const char* name) {
  char base[MAX_PATH_BYTES];
  FileName(base, name);
  if (base[0] == 0 || lstrlen(base) >= kListNameBytes) return 0;
  if (list.count == list.capacity) {
    bool first = list.capacity == 0;
    int32_t capacity = list.capacity + kImageListGrowth;
    if (!ResizeLockedBlock(list.indexBlock, list.index, capacity * DWORD(sizeof(uint32_t)), first) ||
        !ResizeLockedBlock(list.nameBlock, list.names, capacity * DWORD(kListNameBytes), first)) {
      // A block that could not grow is gone: start over empty rather than
      // keep entries without names.
      if (list.indexBlock) MYGLOBALUNLOCKFREE(list.indexBlock);
      if (list.nameBlock) MYGLOBALUNLOCKFREE(list.nameBlock);
      list.capacity = 0;
      list.count = 0;
      list.index = nullptr;
      list.names = nullptr;
      return 0;
    }
    list.capacity = capacity;
  }
  list.index[list.count] = static_cast<uint32_t>(list.count);
  lstrcpy(Entry(list, list.count), base);
  ++list.count;
  return 1;
}

int ScanImageList(ImageList& list, const char* pattern) {
  ClearImageList(list);
  FindPictures(pattern, [&list](const char* name) {
    AddToImageList(list, name);
    return true;
  });
  if (list.count == 0) return 0;
  g_sorting = &list;
  std::qsort(list.index, static_cast<size_t>(list.count), sizeof(uint32_t), CompareEntries);
  g_sorting = nullptr;
  if (!ResizeLockedBlock(list.orderBlock, list.order, list.count * DWORD(sizeof(const char*)), true)) {
    ClearImageList(list);
    return 0;
  }
  for (int i = 0; i < list.count; ++i) list.order[i] = Entry(list, static_cast<int>(list.index[i]));
  return list.count;
}

int FindInImageList(const ImageList& list, const char* path) {
  char name[MAX_PATH_BYTES];
  FileName(name, path);
  // The name as given first; a name typed in another case finds the entry
  // that differs only in case.
  int sameIgnoringCase = -1;
  for (int i = list.count - 1; i >= 0; --i) {
    if (lstrcmp(NameOf(list, i), name) == 0) return i;
    if (sameIgnoringCase == -1 && lstrcmpi(NameOf(list, i), name) == 0) sameIgnoringCase = i;
  }
  return sameIgnoringCase;
}

const char* NameOf(const ImageList& list, int i) {
  if (i < 0 || i >= list.count) return "";
  return Entry(list, static_cast<int>(list.index[i]));
}
