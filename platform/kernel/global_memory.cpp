// Global memory blocks behind 16-bit handles. Memory is flat: a lock hands
// out the block's address, and a block larger than 64 KB is one plain range.
#include <cstdlib>
#include <cstring>

#include "handle_table.h"
#include "kernel.h"
#include "kernel/live_handles.h"

namespace {

struct GlobalBlock {
  ~GlobalBlock() { std::free(data); }
  BYTE* data = nullptr;
  DWORD size = 0;
  UINT flags = 0;
  int locks = 0;
};

HandleTable<GlobalBlock>& Blocks() {
  static HandleTable<GlobalBlock> table;
  return table;
}

// malloc(0) may return null; every block gets at least one byte of memory.
BYTE* Allocate(DWORD size, bool zero) {
  size_t n = size ? size : 1;
  return static_cast<BYTE*>(zero ? std::calloc(n, 1) : std::malloc(n));
}

}  // namespace

size_t LiveGlobalBlockCount() { return Blocks().Count(); }

// GlobalAlloc
HGLOBAL GlobalAlloc(UINT flags, DWORD size) {
  if (size > kMaxGlobalBlockBytes) return 0;
  auto block = std::make_unique<GlobalBlock>();
  block->data = Allocate(size, flags & GMEM_ZEROINIT);
  if (!block->data) return 0;
  block->size = size;
  block->flags = flags;
  return Blocks().Add(std::move(block));
}

// GlobalReAlloc
HGLOBAL GlobalReAlloc(HGLOBAL h, DWORD size, UINT flags) {
  GlobalBlock* block = Blocks().Get(h);
  if (!block || size > kMaxGlobalBlockBytes) return 0;
  BYTE* data = static_cast<BYTE*>(std::realloc(block->data, size ? size : 1));
  if (!data) return 0;
  if (size > block->size && (flags & GMEM_ZEROINIT))
    std::memset(data + block->size, 0, size - block->size);
  block->data = data;
  block->size = size;
  return h;
}

// GlobalLock
void* GlobalLock(HGLOBAL h) {
  GlobalBlock* block = Blocks().Get(h);
  if (!block) return nullptr;
  ++block->locks;
  return block->data;
}

// GlobalUnlock
BOOL GlobalUnlock(HGLOBAL h) {
  GlobalBlock* block = Blocks().Get(h);
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0;
}

// GlobalFree
HGLOBAL GlobalFree(HGLOBAL h) {
  return Blocks().Remove(h) ? 0 : h;
}

// GlobalSize
DWORD GlobalSize(HGLOBAL h) {
  GlobalBlock* block = Blocks().Get(h);
  return block ? block->size : 0;
}
