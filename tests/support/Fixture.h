// Helpers for driving the real widgets: the manual clock, mouse and keys,
// and work queued to run inside a modal window's loop.
#pragma once
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "Controls.h"
#include "Forms.h"
#include "QtTestAccess.h"
#include "Scheduler.h"

namespace testing_support {

vcl::ManualClock& Clock();
// Moves virtual time on, running every tick on the way; then lets Qt
// deliver what the ticks posted.
void Advance(int ms);
void Pump();

QWidget* W(const vcl::TControl* c);
// The centre of a control in its window's client area, from the class
// library's own bounds: Left + Width / 2 and Top + Height / 2, plus the
// origins of the controls it sits in.
QPoint CentreInWindow(const vcl::TControl* c);
// The centre of the control's widget in its window's client area, as Qt
// places it: QRect::center(), which for an even width or height lies one
// pixel before the point above.
QPoint WidgetCentreInWindow(const vcl::TControl* c);
// A real mouse move at (x, y) inside the control (or inside the form's bare
// surface when the control is a form).
void MouseMove(const vcl::TControl* c, int x, int y);
void MouseClick(const vcl::TControl* c, int x, int y);
// Moves onto the point and clicks where the pointer is, as a person would:
// the widget under the pointer after the move gets the click.
void HoverClick(vcl::TForm* form, int x, int y);
void Key(const vcl::TControl* c, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
// Types text in any script, one key per character, into the control or its
// focused child.
void Type(const vcl::TControl* c, const std::string& utf8);

// Sleepers really sleep while one of these lives: for the tests of sleeping
// itself, which count ticks and wake-ups. Everywhere else they tick under
// verification, so that every test also checks the sleeping rule.
struct RealSleep {
    RealSleep() : verifying(vcl::AppScheduler().Verifying()) { vcl::AppScheduler().SetVerifying(false); }
    ~RealSleep() { vcl::AppScheduler().SetVerifying(verifying); }
    RealSleep(const RealSleep&) = delete;
    RealSleep& operator=(const RealSleep&) = delete;
    bool verifying;
};

// Runs f at the next turn of whatever event loop is running, e.g. inside a
// modal window that is about to open.
void Queue(std::function<void()> f);

// The items of the menu now open, as the user reads them, and closes it; none
// when no menu is open.
std::vector<std::string> TakeOpenMenu();

// Exceptions shown by the application object, instead of a message box.
struct ShownErrors {
    ShownErrors();
    ~ShownErrors();
    std::vector<std::string> texts;
};

} // namespace testing_support
