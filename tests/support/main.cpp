// One offscreen application for the whole test program, on a manual clock.
#include <gtest/gtest.h>

#include "Fixture.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    vcl::InitApplication("zelmora");
    vcl::AppScheduler().UseManualClock(&testing_support::Clock());
    return RUN_ALL_TESTS();
}
