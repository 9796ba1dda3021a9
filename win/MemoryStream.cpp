/*
 * Moves bytes into and out of movable global memory. MemoryStreamOver builds its stream on a block
 * from CopyToGlobalMemory, and MemoryStreamBytes copies a stream's contents back out.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace win {

GlobalMemory CopyToGlobalMemory(const void* data, size_t size) {
    if (size == 0) return {};
    GlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return {};
    void* target = GlobalLock(block.Get());
    if (!target) return {};
    std::memcpy(target, data, size);
    GlobalUnlock(block.Get());
    return block;
}

ComRef<IStream> MemoryStreamOver(std::span<const uint8_t> bytes) {
    ComRef<IStream> stream;
    GlobalMemory block = CopyToGlobalMemory(bytes.data(), bytes.size());
    // A null block is fine only for empty input; otherwise the copy failed, and going on would
    // return an empty stream as if it had worked.
    if (!bytes.empty() && !block) return stream;
    // With TRUE the stream frees the block with its last reference; a null
    // block makes the stream allocate its own.
    if (FAILED(CreateStreamOnHGlobal(block.Get(), TRUE, stream.Receive()))) return {};
    // The stream owns the block now; keeping it here too would free it twice. On the failure path
    // above, the owner still frees it.
    block.Release();
    return stream;
}

std::vector<uint8_t> MemoryStreamBytes(IStream* stream) {
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    if (!stream || FAILED(GetHGlobalFromStream(stream, &memory)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return {};
    // The block can be larger than the stream's length, and the smaller of the two keeps the copy
    // inside both.
    const size_t length = size_t(std::min<uint64_t>(stat.cbSize.QuadPart, GlobalSize(memory)));
    if (length == 0) return {};
    const void* data = GlobalLock(memory);
    if (!data) return {};
    const auto* first = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> bytes(first, first + length);
    GlobalUnlock(memory);
    return bytes;
}

}  // namespace win
