// One offscreen application for the whole test program, on a manual clock.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdio>

#include "ExtCtrls.h"
#include "Fixture.h"

namespace {
QtMessageHandler standard = nullptr;

// The offscreen platform says this on every show; it drowns real warnings.
void QuietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support raise()"))) return;
    if (standard)
        standard(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    standard = qInstallMessageHandler(QuietRaise);
    vcl::InitApplication("zelmora");
    vcl::AppScheduler().UseManualClock(&testing_support::Clock());
    // Every test is also a check of the sleeping rule: a state change that
    // does not go through the class library (or NoteActivity()) fails it.
    vcl::AppScheduler().SetVerifying(true);
    vcl::AppScheduler().OnBrokenSleep = [](const vcl::Ticker* timer) {
        ADD_FAILURE() << "timer " << timer->Describe() << " wrote in a tick while it slept: state changed without NoteActivity()";
    };
    return RUN_ALL_TESTS();
}
