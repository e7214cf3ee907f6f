// How many objects each handle table holds, for the leak checks of tests and
// fuzz targets: a call that leaves a handle behind changes a count. (Slot
// numbers say nothing: freed slots are reused as late as possible.)
#pragma once

#include <cstddef>

size_t LiveGlobalBlockCount();
size_t LiveFileCount();
size_t LiveGdiObjectCount();  // stock objects included
size_t LiveDcCount();
