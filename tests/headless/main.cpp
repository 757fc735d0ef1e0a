// One application on the test back end for the whole test program, on the
// manual clock, with the sleeping rule checked throughout.
#include <gtest/gtest.h>

#include "Forms.h"
#include "HeadlessBackend.h"
#include "Scheduler.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    vcl::InitApplication("zelmora");
    // Every test is also a check of the sleeping rule: a state change that
    // does not go through the class library (or NoteActivity()) fails it.
    vcl::AppScheduler().SetVerifying(true);
    vcl::AppScheduler().OnBrokenSleep = [](const vcl::Ticker* timer) {
        ADD_FAILURE() << "timer " << timer->Describe() << " wrote in a tick while it slept: state changed without NoteActivity()";
    };
    headless::Back().OnStuckModal = [](const vcl::TForm* form) {
        ADD_FAILURE() << "the modal window " << form->Name() << " waited with nothing queued to answer it";
    };
    const int result = RUN_ALL_TESTS();
    vcl::DoneApplication();
    return result;
}
