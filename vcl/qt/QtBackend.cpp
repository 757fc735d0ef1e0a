// The Qt 6 back end: start-up and ending, the message loop, the scheduler's
// alarm and the application's icon.
#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "ExtCtrls.h"
#include "Forms.h"
#include "QtPeer.h"
#include "Scheduler.h"
#include "X11Window.h"

extern const vcl::TIconResource MAINICON __attribute__((weak));

namespace vcl::qt {

namespace {

class QtBackend final : public Backend {
public:
    QtBackend()
    {
        alarm_.setSingleShot(true);
        alarm_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&alarm_, &QTimer::timeout, [] { AppScheduler().RunDue(); });
        AppScheduler().OnWakeChanged = [this](std::int64_t due) { Arm(due); };
        Arm(AppScheduler().NextDueUs());
    }
    ~QtBackend() override { AppScheduler().OnWakeChanged = nullptr; }

    std::unique_ptr<ControlPeer> CreatePeer(TControl* c, TPeerKind kind) override { return MakeControlPeer(c, kind); }

    void Run() override { QApplication::exec(); }

    void PostQuit() override
    {
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }

    void ShowError(const std::string& title, const std::string& text) override
    {
        ShowErrorBox(title, text);
    }

    void EndOfDispatch() override
    {
        ApplyPutOff();
        // Live regions are watched only while a screen reader listens.
        if (Application && ScreenReaderListens()) Application->CheckLiveRegions();
    }

    void SetIcon(const TIconResource& icon) override
    {
        QIcon qicon;
        if (icon.Xpm16) qicon.addPixmap(QPixmap(icon.Xpm16));
        if (icon.Xpm32) qicon.addPixmap(QPixmap(icon.Xpm32));
        QApplication::setWindowIcon(qicon);
    }

private:
    void Arm(std::int64_t due)
    {
        if (due < 0 || AppScheduler().Manual()) {
            alarm_.stop();
            return;
        }
        alarm_.start(Scheduler::AlarmDelayMs(due, AppScheduler().GetClock().NowUs()));
    }
    QTimer alarm_;
};

bool& ListeningForTests()
{
    static bool on = false;
    return on;
}

QtBackend* backend = nullptr;

QTranslator& QtTexts()
{
    static QTranslator translator;
    return translator;
}

} // namespace

bool ScreenReaderListens() { return ListeningForTests() || QAccessible::isActive(); }
void SetScreenReaderListening(bool on) { ListeningForTests() = on; }

void TranslateQt(const QLocale& locale)
{
    QCoreApplication::removeTranslator(&QtTexts());
    if (QtTexts().load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&QtTexts());
}

// Without a window system the programs say so in one line and end with 1.
// Qt would abort with a page of advice and a core dump.
std::string NoWindowSystem()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    if (platform.startsWith("xcb") && !x11::DisplayOpens()) {
        const QByteArray display = qgetenv("DISPLAY");
        return display.isEmpty() ? "no display to show the window on (DISPLAY is not set)"
                                 : "cannot open the display \"" + display.toStdString() + "\"";
    }
    return {};
}

namespace {

// While Qt starts: what it says is held back, and a window system that will
// not start ends the program with our one line instead of an abort.
struct StartMessages {
    static inline QtMessageHandler previous = nullptr;
    static inline std::vector<std::tuple<QtMsgType, QString, QString>> held;
    static inline std::string program;

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtFatalMsg) {
            // Qt's own words advise reinstalling, which never helps here.
            (void)message;
            const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
            std::fprintf(stderr, "%s: cannot open the window system%s%s\n", program.c_str(),
                         platform.isEmpty() ? "" : " ", platform.isEmpty() ? "" : platform.constData());
            std::_Exit(1);
        }
        held.emplace_back(type, QString::fromUtf8(context.category ? context.category : ""), message);
    }
    static void Replay()
    {
        qInstallMessageHandler(previous);
        for (const auto& [type, category, message] : held) {
            const QByteArray c = category.toUtf8();
            const QMessageLogContext context(nullptr, 0, nullptr, c.constData());
            qt_message_output(type, context, message);
        }
        held.clear();
    }
};

bool heapToTrim = false;

// A long text leaves the heap's small blocks (its paragraphs, their layouts)
// freed but still resident, scattered among the blocks in use, where only a
// trim finds them. Done once the work is over, before the program waits.
void TrimHeapBeforeWaiting()
{
    if (!heapToTrim) return;
    heapToTrim = false;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void LongTextChanged() { heapToTrim = true; }

} // namespace vcl::qt

namespace vcl {

void InitApplication(const char* argv0)
{
#if defined(__GLIBC__)
    // Texts run to megabytes. A freed block that large goes back to the
    // system at once instead of staying in the heap, where large blocks of
    // other sizes would pile up behind the ones in use.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // Our own arguments only: the program's command line is not Qt's either.
    static std::string name;
    std::string base = argv0 ? argv0 : "";
    if (auto slash = base.find_last_of('/'); slash != std::string::npos) base = base.substr(slash + 1);
    if (auto dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    name = base;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};

    // Under Wayland, windows could not be placed where they are designed to
    // be; XWayland can, so prefer it when there is an X display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // A paint sent through shared memory wakes the X connection's thread and
    // then the GUI thread for its completion, twice per step of playback;
    // windows this small go over the connection as cheaply, in the wake-up
    // that painted them.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

    if (!QApplication::instance()) {
        if (const std::string why = qt::NoWindowSystem(); !why.empty()) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
            std::exit(1);
        }
        qt::StartMessages::program = name;
        qt::StartMessages::previous = qInstallMessageHandler(qt::StartMessages::Handle);
        auto* app = new QApplication(argc, argv);
        qt::StartMessages::Replay();
        app->setQuitOnLastWindowClosed(false);
        QApplication::setApplicationName(QString::fromStdString(name));
        if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
            QApplication::setStyle(style);
            QApplication::setPalette(style->standardPalette());
        }
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        app->installEventFilter(&qt::KeyFunnel());
        qt::InstallAccessibility();
        // The button that Enter would click follows the focus.
        QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
            if (auto* form = now ? dynamic_cast<TForm*>(qt::ControlOf(now->window())) : nullptr) form->FocusChanged();
        });
        // Qt's own texts (the edit menu, the message box's button) in the
        // user's language.
        qt::TranslateQt(QLocale::system());
        if (auto* events = QAbstractEventDispatcher::instance())
            QObject::connect(events, &QAbstractEventDispatcher::aboutToBlock, app, qt::TrimHeapBeforeWaiting);
    }
    // Conversions follow the user's numeric locale for the decimal separator.
    std::setlocale(LC_NUMERIC, "");
    if (const lconv* lc = std::localeconv(); lc && lc->decimal_point && std::strlen(lc->decimal_point) == 1)
        SetDecimalSeparator(lc->decimal_point[0]);
    std::setlocale(LC_NUMERIC, "C");

    if (!qt::backend) {
        qt::backend = new qt::QtBackend;
        SetBackend(qt::backend);
    }
    if (!Application) Application = new TApplication;
    Application->SetTitle(name);
    if (&MAINICON) qt::backend->SetIcon(MAINICON);
}

void DoneApplication()
{
    // The windows go with the application object, last created first, while
    // the toolkit they live in is still there.
    delete Application;
    SetBackend(nullptr);
    delete qt::backend;
    qt::backend = nullptr;
    delete QApplication::instance();
}

} // namespace vcl
