#include <gtest/gtest.h>

#include "core/controller.h"

namespace tavrin {
namespace {

TEST(Memory, NewAndClearedMemoryReadsEmptyRecords) {
    Memory memory(1024 * 5);
    EXPECT_EQ(memory.Size(), 5120);
    EXPECT_EQ(memory.RecordCount(), 1024);
    memory.Write(7, Instruction::Make(9, -5));
    memory.Clear();
    for (Word a = 0; a < 1024; ++a) {
        ASSERT_EQ(memory.RecordAt(a)->opcode, 0);
        ASSERT_EQ(memory.Get(a), 0);
    }
}

}  // namespace
}  // namespace tavrin
