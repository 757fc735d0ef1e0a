// zelmora's windows as the program creates them, on the offscreen platform
// unless told otherwise, for the benchmarks that drive the real units.
#pragma once
#include <QString>
#include <QtGlobal>

#include <cstdio>

#include "Forms.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

namespace bench {

inline void Quiet(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // The offscreen platform cannot raise windows and says so on every show.
    if (type == QtWarningMsg && msg.contains(QStringLiteral("does not support raise"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(msg));
}

inline void StartZelmora(const char* argv0)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    vcl::InitApplication(argv0);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->CreateForm(Form3);
    Application->CreateForm(Form4);
    Application->CreateForm(Form5);
}

} // namespace bench
