#include "views/common/CdwDC.h"

#include <gtest/gtest.h>

TEST(CdwDC, StartsUnbound) {
    CdwDC dc;
    EXPECT_EQ(dc.GetDC(), nullptr);
}
