#include "engine/records/CjdGlobal.h"

#include <gtest/gtest.h>

TEST(CjdGlobal, IsReachedAsTheProcessGlobalAndKeepsTheLastResult) {
    EXPECT_EQ(CjdGlobal::Get(), nullptr);
    {
        CjdGlobal global;
        ASSERT_EQ(CjdGlobal::Get(), &global);
        EXPECT_EQ(global.GetLastResult(), 0);
        global.SetLastResult(0x8001);
        EXPECT_EQ(CjdGlobal::Get()->GetLastResult(), 0x8001);
    }
    EXPECT_EQ(CjdGlobal::Get(), nullptr);
    CxxGlobal plain; // another kind of global object is not the driver layer's
    EXPECT_EQ(CjdGlobal::Get(), nullptr);
}
