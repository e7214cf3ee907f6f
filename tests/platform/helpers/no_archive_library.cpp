// A library named libarchive.so.13 (or liblhasa.so.0) without any of the
// real library's calls: the archive tests put it first in a helper's
// library path to see how the kernel does without the real one.
extern "C" int kova_no_archive_library() { return 0; }
