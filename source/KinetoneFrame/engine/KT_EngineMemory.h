#pragma once
// Where the engine takes its long-lived buffers: 16-byte aligned blocks, null
// for a size of 0, released with engineFree. Out of memory fails the
// "Out of Memory?" assertion (logged and thrown).

#include <cstddef>

/** A 16-byte aligned block of size bytes, or null for size 0. [main] Throws the assertion text when
    memory runs out. */
void* engineAlloc(size_t size, const char* sourceFile, int line);
/** Releases a block of engineAlloc; null is ignored. [main] */
void engineFree(void* block, const char* sourceFile, int line);

#define KT_ENGINE_ALLOC(size) engineAlloc((size), __FILE__, __LINE__)
#define KT_ENGINE_FREE(block) engineFree((block), __FILE__, __LINE__)
