// The main of the window test programs: the tests on the offscreen platform.

#include <gtest/gtest.h>

#include "WindowTesting.h"

int main(int argc, char** argv)
{
    return RunWithWindows(argc, argv, "offscreen", [&] {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    });
}
