#include "WindowSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "Fixture.h"

namespace testing_support {

namespace {

QWindow* WindowOf(vcl::TForm* form)
{
    QWidget* w = W(form);
    return w ? w->windowHandle() : nullptr;
}

} // namespace

void SystemMove(vcl::TForm* form, int x, int y)
{
    QWindow* win = WindowOf(form);
    ASSERT_NE(win, nullptr) << "the window was never shown";
    QTest::mouseMove(win, QPoint(x, y));
}

void SystemClick(vcl::TForm* form, int x, int y, Qt::MouseButton button)
{
    QWindow* win = WindowOf(form);
    ASSERT_NE(win, nullptr) << "the window was never shown";
    QTest::mouseClick(win, button, Qt::NoModifier, QPoint(x, y));
}

void SystemClose(vcl::TForm* form)
{
    QWindow* win = WindowOf(form);
    ASSERT_NE(win, nullptr) << "the window was never shown";
    // The widget's window turns this into the spontaneous close event a click
    // on the close button brings.
    QCloseEvent ev;
    QCoreApplication::sendEvent(win, &ev);
}

bool ModalOpen(const vcl::TForm* form) { return form->Modal() && form->ModalResult() == vcl::mrNone; }

void WhileModal(vcl::TForm* form, std::function<void()> body)
{
    Queue([form, body = std::move(body)] {
        // The window system shows and activates the window before anyone can
        // act in it.
        Pump();
        // The offscreen platform reports the activation only when the window
        // was not its focus window already, which a window shown again still is.
        if (QApplication::activeWindow() != W(form)) QApplication::setActiveWindow(W(form));
        EXPECT_TRUE(form->Modal()) << form->Name() << " is not shown modally";
        EXPECT_EQ(QApplication::activeModalWidget(), W(form));
        body();
        if (ModalOpen(form)) form->Close();
    });
}

} // namespace testing_support
