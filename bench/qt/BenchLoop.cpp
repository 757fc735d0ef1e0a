/*
 * Drives a benchmark with a Qt event loop created afresh by each Run(), ended by a one-shot timer
 * or by Quit(), and sends Qt's messages to stderr through a filter.
 */
#include "BenchLoop.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <cstdio>

namespace bench {

namespace {
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // The offscreen platform cannot raise windows and says so on every show.
    if (type == QtWarningMsg && msg.contains(QStringLiteral("does not support raise"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(msg));
}
} // namespace

void PreparePlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
}

void Loop::Run(int ms)
{
    // quit_ stays set, so a Loop that has been quit returns at once from a later Run().
    if (quit_) return;
    QEventLoop loop;
    running_ = &loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    running_ = nullptr;
}

void Loop::Quit()
{
    quit_ = true;
    if (running_) static_cast<QEventLoop*>(running_)->quit();
}

} // namespace bench
