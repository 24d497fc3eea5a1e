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

// The driver global is the process global only while it is the current one, whichever
// globals come and go around it.
TEST(CjdGlobal, IsReachedOnlyWhileItIsTheCurrentGlobal) {
    CjdGlobal outer;
    ASSERT_EQ(CjdGlobal::Get(), &outer);
    {
        CxxGlobal plain;
        EXPECT_EQ(CjdGlobal::Get(), nullptr) << "a plain global made after it is the current one";
    }
    EXPECT_EQ(CjdGlobal::Get(), nullptr) << "no global is current once the later one is gone";
    {
        CjdGlobal inner;
        EXPECT_EQ(CjdGlobal::Get(), &inner);
    }
    EXPECT_EQ(CjdGlobal::Get(), nullptr);
}
