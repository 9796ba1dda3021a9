// Bytes in global memory: the blocks the clipboard and OLE memory streams
// are made of.
#pragma once

#include "Com.h"
#include "Handles.h"

#include <objidl.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace win {

// A movable block holding a copy of `size` bytes; empty when `size` is 0 or
// the memory cannot be had.
GlobalMemory CopyToGlobalMemory(const void* data, size_t size);

// An OLE memory stream over a copy of the bytes, positioned at the start;
// the stream owns its block. No bytes give an empty stream; null when the
// memory cannot be had.
ComRef<IStream> MemoryStreamOver(std::span<const uint8_t> bytes);

// What was written to a memory stream (one made on global memory), from its
// start to its length: the block behind it may be larger. Empty when the
// stream holds nothing or is not a memory stream.
std::vector<uint8_t> MemoryStreamBytes(IStream* stream);

}  // namespace win
