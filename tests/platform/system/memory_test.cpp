// The heap's free memory handed back: what was freed between blocks still
// in use leaves the resident size only then.
#include "platform/system/memory.h"
#include "support/resident.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(GiveBackFreeMemory, HandsBackWhatWasFreedBetweenBlocksInUse)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "only glibc's heap is handed back";
#endif
    using testing_support::residentKiB;
    // 64 MB in blocks the heap itself gives, one in 64 kept: the rest is
    // freed between blocks in use, where the heap keeps it.
    constexpr size_t kBlock = 4096, kBlocks = 16384;
    std::vector<std::unique_ptr<char[]>> blocks;
    for (size_t i = 0; i < kBlocks; ++i)
        blocks.push_back(std::make_unique<char[]>(kBlock));
    const long full = residentKiB();
    for (size_t i = 0; i < kBlocks; ++i)
        if (i % 64 != 0)
            blocks[i].reset();
    const long freed = residentKiB();
    ASSERT_GT(freed, full - 16 * 1024) << "the heap gave back what was freed by itself";
    platform::system::giveBackFreeMemory();
    EXPECT_LT(residentKiB(), freed - 48 * 1024);
}

}  // namespace
