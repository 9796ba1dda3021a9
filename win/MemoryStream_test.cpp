/*
 * Checks that bytes copied into a memory stream, read back out of one, or copied into a global
 * memory block come through exactly as given, with empty and null input included.
 */
#include "MemoryStream.h"

#include <gtest/gtest.h>

namespace win {
namespace {

// Reads once from the stream's current position, so a result is cut at 64 bytes.
std::vector<uint8_t> ReadAll(IStream* stream) {
    std::vector<uint8_t> bytes(64);
    ULONG got = 0;
    EXPECT_TRUE(SUCCEEDED(stream->Read(bytes.data(), ULONG(bytes.size()), &got)));
    bytes.resize(got);
    return bytes;
}

TEST(MemoryStream, OverACopyOfTheBytes) {
    std::vector<uint8_t> bytes{1, 2, 3, 4, 5};
    const ComRef<IStream> stream = MemoryStreamOver(bytes);
    ASSERT_TRUE(stream);
    bytes[0] = 9;  // the stream keeps its own copy
    EXPECT_EQ(ReadAll(stream.Get()), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    const ComRef<IStream> empty = MemoryStreamOver({});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(ReadAll(empty.Get()).empty());
}

TEST(MemoryStream, BytesAreWhatWasWrittenNotTheWholeBlock) {
    ComRef<IStream> stream;
    // With a null handle the stream allocates its own block, and TRUE frees that block on the last
    // release.
    ASSERT_TRUE(SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive())));
    EXPECT_TRUE(MemoryStreamBytes(stream.Get()).empty());
    const uint8_t written[3] = {7, 8, 9};
    ULONG count = 0;
    ASSERT_TRUE(SUCCEEDED(stream->Write(written, 3, &count)));
    // The write left the position at 3, so a plain read from there would find nothing.
    EXPECT_EQ(MemoryStreamBytes(stream.Get()), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(MemoryStreamBytes(MemoryStreamOver(std::vector<uint8_t>{4, 5}).Get()), (std::vector<uint8_t>{4, 5}))
        << "from the start, wherever the position is";
    EXPECT_TRUE(MemoryStreamBytes(nullptr).empty());
}

TEST(GlobalMemory, CopyHoldsTheBytes) {
    const wchar_t text[] = L"abc";
    GlobalMemory block = CopyToGlobalMemory(text, sizeof text);
    ASSERT_TRUE(block);
    // GlobalSize may round the size up, hence "at least" and not "equal".
    EXPECT_GE(GlobalSize(block.Get()), sizeof text);
    const void* p = GlobalLock(block.Get());
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(static_cast<const wchar_t*>(p), L"abc");
    GlobalUnlock(block.Get());
    EXPECT_FALSE(CopyToGlobalMemory(text, 0));
}

}  // namespace
}  // namespace win
