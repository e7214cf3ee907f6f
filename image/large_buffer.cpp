// Whole-buffer primitives. Memory is flat, so copies are plain library
// calls and file ranges move in one transfer.
#include "large_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

void CopyToTiled(void* dest, const void* src, DWORD count) { std::memcpy(dest, src, count); }

LONG ReadFileRange(HFILE file, void* dest, LONG fileOffset, LONG count) {
  if (count <= 0 || fileOffset < 0 || _llseek(file, fileOffset, 0) != fileOffset) return 0;
  LONG n = _hread(file, dest, count);
  return n < 0 ? 0 : n;
}

BOOL WriteFileRange(HFILE file, const void* src, DWORD count) {
  const BYTE* p = static_cast<const BYTE*>(src);
  while (count > 0) {
    LONG piece = count > 0x40000000u ? 0x40000000 : static_cast<LONG>(count);
    if (_hwrite(file, p, piece) != piece) return FALSE;
    p += piece;
    count -= static_cast<DWORD>(piece);
  }
  return TRUE;
}

LONG FileLength(HFILE file) {
  LONG here = _llseek(file, 0, 1);
  if (here < 0) return -1;
  LONG end = _llseek(file, 0, 2);
  _llseek(file, here, 0);
  return end;
}

int ReadFileBytes(const char* path, size_t limit, std::vector<BYTE>* bytes, ImageError* error,
                  size_t extra) {
  HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return Fail(error, ImageError::kCannotOpen);
  LONG length = FileLength(file);
  if (length < 0) {  // 2 GiB or more: beyond what the system reads
    _lclose(file);
    return Fail(error, ImageError::kTooLarge);
  }
  LONG count = static_cast<LONG>(std::min<size_t>(static_cast<size_t>(length), limit));
  bytes->assign(static_cast<size_t>(count) + extra, 0);
  bool ok = count == 0 || ReadFileRange(file, bytes->data(), 0, count) == count;
  _lclose(file);
  return ok ? 1 : Fail(error, ImageError::kTruncated);
}

int WriteFileBytes(const char* path, const std::vector<BYTE>& bytes, ImageError* error) {
  HFILE file = _lcreat(path, 0);
  if (file == HFILE_ERROR) return Fail(error, WriteError(errno, ImageError::kCannotOpen));
  // A failed write makes _lclose drop the new file, leaving the target as it
  // was, and say why the write failed.
  bool written = WriteFileRange(file, bytes.data(), static_cast<DWORD>(bytes.size()));
  bool closed = _lclose(file) != HFILE_ERROR;
  return written && closed ? 1 : Fail(error, WriteError(errno, ImageError::kWriteFailed));
}
