// One offscreen application for the whole test program, on a manual clock.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdio>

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
    return RUN_ALL_TESTS();
}
