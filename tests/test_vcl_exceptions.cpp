// The class library's contract as the programs rely on it, through the real
// Qt widgets on the manual clock: exceptions that escape a handler.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include <functional>
#include <string>

#include "ExtCtrls.h"
#include "Fixture.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "VclFixture.h"

using namespace vcl;
using namespace testing_support;

namespace {

// Throws from event handlers and checks that one error box appears and the program carries on.
// AnswerNextBox queues a callback before the event is sent; the box's own loop runs it, and it
// fills in a BoxSeen and presses OK, which lets the event's call return. ExpectErrorBox then
// compares the record. The callback holds the BoxSeen by reference, so the record has to outlive
// the event.
struct BoxSeen {
    int count = 0;
    std::string title, text;
    int icon = -1;
    int buttons = 0;
    bool onlyOk = false;
};

// Answers the message box that opens next, from inside its own loop: records
// it and presses OK.
void AnswerNextBox(BoxSeen& seen)
{
    Queue([&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no box open nothing is recorded, and the count of 0 then fails in ExpectErrorBox.
        if (!box) return;
        ++seen.count;
        seen.title = box->windowTitle().toStdString();
        seen.text = box->text().toStdString();
        seen.icon = box->icon();
        seen.buttons = int(box->buttons().size());
        seen.onlyOk = box->standardButtons() == QMessageBox::Ok;
        box->button(QMessageBox::Ok)->click();
    });
}

void ExpectErrorBox(const BoxSeen& box, const std::string& text)
{
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.title, "zelmora");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(box.onlyOk);
    EXPECT_EQ(box.text, text);
}

TEST_F(VclTest, AnEscapingExceptionIsShownAndTheProgramGoesOn)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    auto* edit = Put<TEdit>(form, 10, 50, 80, 24);
    auto* hover = Put<TButton>(form, 10, 90, 80, 30);
    auto* timer = new TTimer(form);
    timer->SetInterval(50);
    auto* other = Put<TButton>(form, 120, 10, 80, 30);
    int otherClicks = 0, ticks = 0;
    other->OnClick = [&](TObject*) { ++otherClicks; };
    std::string ran;
    // Each handler leaves a mark that must stay, then throws.
    auto failing = [&ran](const std::string& road) {
        // The road is captured by value because the handler is called long after this argument is
        // gone.
        return [&ran, road] {
            ran += road + ";";
            throw Exception(road + " failed");
        };
    };
    button->OnClick = [f = failing("click")](TObject*) { f(); };
    edit->OnChange = [f = failing("change")](TObject*) { f(); };
    hover->OnMouseMove = [f = failing("mouse")](TObject*, TShiftState, int, int) { f(); };
    timer->OnTimer = [&ticks, f = failing("tick")](TObject*) {
        // Counted before the throw, so ticks includes the runs that fail.
        ++ticks;
        f();
    };
    ShowForm();

    const struct {
        const char* road;
        std::function<void()> act;
    } roads[] = {
        {"click", [&] { MouseClick(button, 40, 15); }},
        {"change", [&] { Type(edit, "x"); }},
        {"mouse", [&] { MouseMove(hover, 5, 5); }},
        {"tick", [&] { Advance(50); }},
    };
    int expectedClicks = 0;
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        ran.clear();
        BoxSeen box;
        AnswerNextBox(box);
        r.act();
        ExpectErrorBox(box, std::string(r.road) + " failed.");
        EXPECT_EQ(ran, std::string(r.road) + ";");
        // A click on a button that does not throw shows that events still arrive after each
        // failure; the count goes from 1 to 4 over the table.
        MouseClick(other, 40, 15);
        EXPECT_EQ(otherClicks, ++expectedClicks);
    }
    // The typed character stays in the box although its change handler threw.
    EXPECT_EQ(edit->Text(), "x");

    // The failing timer keeps its pace.
    BoxSeen again;
    AnswerNextBox(again);
    Advance(50);
    ExpectErrorBox(again, "tick failed.");
    // One tick came from the table's last row and one from the 50 ms just above.
    EXPECT_EQ(ticks, 2);
}

TEST_F(VclTest, TheExceptionDisplayEndsTheMessageWithOneFullStop)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    std::string message;
    button->OnClick = [&](TObject*) { throw Exception(message); };
    ShowForm();
    // A full stop is added only to a text that lacks one: Boom becomes "Boom.", "Already done."
    // stays as it is, and an empty message stays empty.
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Boom", "Boom."},
        {"Already done.", "Already done."},
        {"'abc' is not a valid floating point value", "'abc' is not a valid floating point value."},
        {"Ошибка", "Ошибка."},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        message = c.message;
        BoxSeen box;
        AnswerNextBox(box);
        MouseClick(button, 40, 15);
        ExpectErrorBox(box, c.shown);
    }
}

} // namespace
