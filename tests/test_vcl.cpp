// The class library's contract as the programs rely on it, through the real
// Qt widgets on the manual clock.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Fixture.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TextInput.h"
#include "WindowSystem.h"

using namespace vcl;
using namespace testing_support;

namespace {

// Creates a control with the form as its owner and, unless another parent is given, as its parent
// too. The owner and the place on screen are separate: a radio button put into a group box still
// has the form as its owner, but its left and top count from the group box.
template <class T>
T* Put(TForm* form, int l, int t, int w, int h, TWinControl* parent = nullptr)
{
    // The pointer comes back raw, and most tests never delete it: they leave that to the owner
    // passed here, which the fixture deletes at the end of the test.
    T* c = new T(form);
    c->SetParent(parent ? parent : form);
    c->SetBounds(l, t, w, h);
    return c;
}

// Base of most tests here: one ownerless form for each test, made hidden so that a test can place
// its controls first and then call ShowForm. Tests that need further windows create and delete
// those themselves.
class VclTest : public ::testing::Test {
protected:
    // The default member initialiser of form runs before this body, so the pointer is already
    // valid here. The tests' coordinates rely on the 320 x 240 client area: a right click at
    // 300,200, for instance, has to land on the bare window.
    VclTest() { form->SetClientSize(320, 240); }
    ~VclTest() override
    {
        // Queued work runs while the form and its controls still exist, since closures posted by a
        // test may refer to them. The second Pump below handles whatever the deletion itself has
        // posted.
        Pump();
        delete form;
        // Application outlives the single test, so its record of forms is cleared here before the
        // next test builds its own.
        Application->ResetForms();
        Pump();
    }
    void ShowForm()
    {
        // Widgets get their final geometry, focus and visibility through events, so showing is
        // followed by a Pump; mouse and key input sent before that could miss its target.
        form->Show();
        Pump();
    }
    TForm* form = new TForm(nullptr);
};

// Selection start, selection length, caret and scroll position, as the widget holds them.
std::array<int, 4> Caret(const TControl* c)
{
    // A line edit has no vertical scrolling, so the fourth element is a constant 0. With nothing
    // selected Qt gives -1 as the selection start, which still compares correctly between two
    // calls.
    if (auto* e = qobject_cast<QLineEdit*>(W(c)))
        return {e->selectionStart(), int(e->selectedText().size()), e->cursorPosition(), 0};
    auto* e = qobject_cast<QPlainTextEdit*>(W(c));
    // Start and end are ordered whichever way the selection was made; the separate position tells
    // the direction. Selecting from 9 back to 2 gives start 2, length 7 and position 2, while a
    // forward selection would have position 9.
    const QTextCursor cur = e->textCursor();
    return {cur.selectionStart(), cur.selectionEnd() - cur.selectionStart(), cur.position(), e->verticalScrollBar()->value()};
}

// Selects backwards (caret before the anchor) through the widget, and scrolls.
void SelectThroughWidget(const TControl* c, int from, int to)
{
    if (auto* e = qobject_cast<QLineEdit*>(W(c))) {
        // A negative length selects to the left. For from 2 and to 9 this is setSelection(9, -7):
        // characters 2 to 8 are selected and the caret ends at 2.
        e->setSelection(to, from - to);
        return;
    }
    auto* e = qobject_cast<QPlainTextEdit*>(W(c));
    QTextCursor cur(e->document());
    // The first call moves anchor and position together to the far end; the second moves the
    // position alone, which is what makes the selection run backwards.
    cur.setPosition(to);
    cur.setPosition(from, QTextCursor::KeepAnchor);
    e->setTextCursor(cur);
    // Scrolling comes last, so that any scrolling caused by placing the cursor cannot replace the
    // value. The text must be long enough to scroll to 3, which the caller ensures with forty
    // lines.
    e->verticalScrollBar()->setValue(3);
}

// Mixes characters whose UTF-8 bytes, UTF-16 units and visible glyphs differ in number (Cyrillic,
// CJK, emoji with a skin tone) with a no-break space and a line break, both of which plain-text
// conversions tend to alter. It ends without a line break, so callers that repeat it add one.
const std::string kMixed = "Яйчейка 中文 😀👍🏽 no\u00A0break\nsecond line";

// One row for each kind of control whose Text is tested. The factory is a plain function pointer,
// so the lambdas in the table cannot capture anything and take the form as their argument.
struct TextControl {
    const char* name;
    TControl* (*make)(TForm*);
    // True when the widget has a caret and a selection. Caret and SelectThroughWidget must not be
    // called for the others: with a widget that is neither a line edit nor a plain-text edit both
    // casts yield null.
    bool editor;
};

// The order matters: UserEditsRaiseChangeAndReadBackByteForByte takes entries 0 and 1 as its
// multi-line and single-line editors. The three rectangles do not overlap, so all three can stand
// on one form.
const TextControl kTextControls[] = {
    {"TRichEdit", [](TForm* f) -> TControl* { return Put<TRichEdit>(f, 8, 8, 200, 60); }, true},
    {"TEdit", [](TForm* f) -> TControl* { return Put<TEdit>(f, 8, 80, 200, 24); }, true},
    {"TLabel", [](TForm* f) -> TControl* { return Put<TLabel>(f, 8, 120, 200, 20); }, false},
};

// 1. Setting text compares first --------------------------------------------------------

TEST_F(VclTest, TextSetterWritesOnlyChangesAndRaisesChangeBeforeReturning)
{
    // Whole copies are appended until the size reaches 1,048,576 bytes, so the sample ends on a
    // character boundary and slightly exceeds a megabyte.
    std::string megabyte;
    while (megabyte.size() < (1u << 20)) megabyte += kMixed + "\n";
    // Each sample must differ from the one before it, since the loop expects exactly one change
    // for every write. The empty text stands last for that reason: coming first, it would be no
    // change on a control that starts empty.
    const std::string samples[] = {"Cyrillic: Привет", "CJK: 中文文本", "emoji: 😀👍🏽", "no\u00A0break", "line\nbreak", "\uFEFFmark first",
                                   kMixed, megabyte, ""};
    // Forty lines do not fit into a box 60 pixels high, which gives the scroll position something
    // to lose if the widget were rewritten.
    std::string many;
    for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\n";

    for (const TextControl& kind : kTextControls) {
        SCOPED_TRACE(kind.name);
        TControl* c = kind.make(form);
        ShowForm();
        int changes = 0;
        std::string seen;
        // Reading the text back inside the handler proves the order: the control must already hold
        // the new text when it announces the change, and must announce it before SetText returns.
        c->OnChange = [&](TObject*) {
            ++changes;
            seen = c->Text();
        };

        for (const std::string& text : samples) {
            changes = 0;
            c->SetText(text);
            EXPECT_EQ(changes, 1);
            EXPECT_TRUE(seen == text) << "the handler saw the old text";
            // Comparing inside EXPECT_TRUE and printing the sizes keeps a failure on the megabyte
            // sample readable; EXPECT_EQ would print both texts.
            EXPECT_TRUE(c->Text() == text) << "read back " << c->Text().size() << " bytes of " << text.size();
        }

        c->SetText(many);
        // A backward selection with a scrolled view is a state that rewriting the text would lose,
        // so finding it intact later shows that the widget was not touched.
        if (kind.editor) SelectThroughWidget(c, 2, 9);
        const auto before = kind.editor ? Caret(c) : std::array<int, 4>{};
        changes = 0;
        // The same text a second time: the setter has to compare and return without writing, so
        // there is no event and the caret, selection and scroll position stay as captured above.
        c->SetText(many);
        EXPECT_EQ(changes, 0);
        if (kind.editor) {
            EXPECT_EQ(Caret(c), before);
        }
    }
}

// A box keeps some texts its own way (its line breaks): asked again for the
// same text, it has no change to make, so a timer that rewrites it goes to
// sleep instead of raising a change on every tick. The user's edit is still
// undone at the next tick.
TEST_F(VclTest, ATextTheBoxKeepsItsOwnWayIsNoChangeWhenAskedAgain)
{
    auto* box = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* timer = new TTimer(form);
    // An interval of 1 is raised to the 10 ms minimum, so up to a hundred ticks would fit into the
    // second that follows; a setter that took each request for a new text would raise a change on
    // each of them.
    timer->SetInterval(1);
    const std::string asked = "a\r\nb";
    // The handler has no condition of its own and asks for the same text on each tick. Whether
    // that counts as a write is decided inside SetText, and the timer's sleep depends on the
    // answer.
    timer->OnTimer = [&](TObject*) { box->SetText(asked); };
    int changes = 0;
    box->OnChange = [&](TObject*) { ++changes; };
    ShowForm();
    Advance(1000);
    // Guards the premise: if the box gave back the carriage return unchanged, a plain comparison
    // with Text() would be enough and the test would prove nothing.
    ASSERT_NE(box->Text(), asked) << "the box keeps this text as it was given: nothing to show here";
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(timer->Asleep());

    box->SetFocus();
    changes = 0;
    Type(box, "x");
    // The typing alone has been heard so far: the manual clock has not moved, so the timer has had
    // no occasion to undo it.
    EXPECT_EQ(changes, 1) << box->Text();
    // The edit has to wake the sleeping timer, and its next phase point is at most one minimum
    // interval away, so this advance is enough for one rewrite.
    Advance(MinTimerInterval);
    EXPECT_EQ(changes, 2) << "the typing, then the rewrite: " << box->Text();
    EXPECT_EQ(box->Text().find('x'), std::string::npos);
    // The box holds the asked text again, so a further second must bring no change; a count above
    // 2 would mean that the rewrite does not settle.
    Advance(1000);
    EXPECT_EQ(changes, 2);
}

TEST_F(VclTest, UserEditsRaiseChangeAndReadBackByteForByte)
{
    const std::string typed = "Привет 中文 😀👍🏽 a\u00A0b";
    const struct {
        const char* name;
        std::function<void(TControl*)> edit;
        // True when the edit needs an editor that takes the Return key. It does not say that the
        // text is a single line: the pasting row is false although kMixed contains a line break,
        // so TEdit too must keep a pasted break.
        bool multiline;
        std::string expect;
    } edits[] = {
        {"typing", [&](TControl* c) { TypeText(c, typed); }, false, typed},
        {"typing a line break", [&](TControl* c) {
             TypeText(c, typed);
             Key(c, Qt::Key_Return);
             TypeText(c, typed);
         }, true, typed + "\n" + typed},
        {"pasting", [](TControl* c) { PasteText(c, kMixed); }, false, kMixed},
    };
    TControl* editors[] = {kTextControls[0].make(form), kTextControls[1].make(form)};
    ShowForm();
    for (TControl* c : editors) {
        // Told by position in the array, which follows the order of kTextControls.
        const bool multiline = c == editors[0];
        int changes = 0;
        std::string seen;
        c->OnChange = [&](TObject*) {
            ++changes;
            seen = c->Text();
        };
        for (const auto& e : edits) {
            if (e.multiline && !multiline) continue;
            SCOPED_TRACE(std::string(multiline ? "TRichEdit " : "TEdit ") + e.name);
            // Clearing may raise a change itself, so the counter is reset after it and counts the
            // edit alone.
            c->SetText("");
            c->SetFocus();
            changes = 0;
            e.edit(c);
            // At least one and not exactly one: typing several characters may announce itself
            // several times. What matters is that the last announcement saw the complete text,
            // checked next.
            EXPECT_GE(changes, 1);
            EXPECT_TRUE(seen == e.expect) << seen;
            EXPECT_TRUE(c->Text() == e.expect) << c->Text();
        }
    }
}

// After a long change the box's next write starts it on a fresh document (the
// old one's undo list keeps its room); nothing the box shows or does changes.
TEST_F(VclTest, AWriteAfterALongTextLeavesTheBoxAsItWas)
{
    // The font, alignment and wrapping set here all differ from plain settings, so a fresh
    // document that fell back to its defaults would show up in the comparison.
    auto* box = Put<TRichEdit>(form, 8, 8, 200, 60);
    TFont font;
    font.Name = "DejaVu Serif";
    font.Height = 17;
    font.Bold = true;
    box->SetFont(font);
    box->SetAlignment(TAlignment::taCenter);
    box->SetWordWrap(false);
    ShowForm();
    auto* e = qobject_cast<QPlainTextEdit*>(W(box));
    // Collects what belongs to the document and would be lost with it (default font, margin, text
    // option), together with the widget's own wrap mode. It asks for the document on each call, so
    // the same lambda reads the old one before the write and the new one after it.
    const auto Looks = [e] {
        const QTextDocument* d = e->document();
        return std::make_tuple(d->defaultFont(), d->documentMargin(), int(d->defaultTextOption().alignment()),
                               int(d->defaultTextOption().wrapMode()), e->lineWrapMode());
    };
    const auto before = Looks();
    // Kept to compare addresses and not dereferenced later, because the document may be gone by
    // then.
    const QTextDocument* first = e->document();

    std::string longText;
    while (longText.size() < 256 * 1024) longText += kMixed + "\n";
    box->SetFocus();
    // Pasted as a user would do it, so that the text enters the undo history; it is that history
    // which the next write has to drop.
    PasteText(box, longText);
    ASSERT_TRUE(box->Text() == longText);
    box->SetText("");
    ASSERT_NE(e->document(), first) << "no fresh document: the long paste's undo list still holds its room";
    EXPECT_EQ(Looks(), before);
    EXPECT_FALSE(e->document()->isUndoAvailable()) << "a write ends the history";

    int changes = 0;
    box->OnChange = [&](TObject*) { ++changes; };
    box->SetFocus();
    // Listening for edits is tied to a document, so this checks that the control hears the new
    // one: one typed character gives one change and is read back.
    TypeText(box, "y");
    EXPECT_EQ(changes, 1) << "the fresh document's edits reach the control";
    EXPECT_EQ(box->Text(), "y");
}

// 2. Clicking from code -----------------------------------------------------------------

TEST_F(VclTest, ClickFromCodeRunsTheHandlerAtOnceInsideTheCaller)
{
    auto* visible = Put<TButton>(form, 8, 8, 75, 25);
    auto* hidden = Put<TButton>(form, 8, 40, 75, 25);
    hidden->SetVisible(false);
    // The item is given no menu to stand in, so its click can come from code alone.
    auto* item = new TMenuItem(form);
    ShowForm();
    std::string log;
    visible->OnClick = [&](TObject*) { log += "visible;"; };
    hidden->OnClick = [&](TObject*) { log += "hidden;"; };
    item->OnClick = [&](TObject*) { log += "item;"; };

    const struct {
        const char* name;
        std::function<void()> click;
    } clicks[] = {
        {"visible", [&] { visible->Click(); }},
        {"hidden", [&] { hidden->Click(); }},
        {"item", [&] { item->Click(); }},
    };
    // The log shows the nesting. A click handled at once gives "before;hidden;after"; one that was
    // merely posted would give "before;after", with the handler's part arriving too late for the
    // comparison.
    for (const auto& c : clicks) {
        log = "before;";
        c.click();
        log += "after";
        EXPECT_EQ(log, std::string("before;") + c.name + ";after");
    }
}

// Works in two stages: first outside any modal loop, where the click leaves mrOk on the form, then
// inside ShowModal, which has to begin with a cleared result in spite of that.
TEST_F(VclTest, ButtonWithModalResultSetsItsFormsResultBeforeItsHandler)
{
    auto* ok = Put<TButton>(form, 8, 8, 75, 25);
    ok->ModalResult = mrOk;
    auto* plain = Put<TButton>(form, 8, 40, 75, 25);
    // -1 marks that the closure has not run, so a handler or a queued step that was skipped cannot
    // pass for mrNone.
    int seenInHandler = -1, afterPlain = -1;
    ok->OnClick = [&](TObject*) { seenInHandler = form->ModalResult(); };

    ok->Click();
    EXPECT_EQ(seenInHandler, mrOk);
    EXPECT_EQ(form->ModalResult(), mrOk);

    // Queued before ShowModal because that call blocks until a result is set. The closure then
    // runs within the modal loop, where its second click is what ends it.
    Queue([&] {
        plain->Click();
        afterPlain = form->ModalResult();
        ok->Click();
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    // Proves two things at once: the mrOk left over from the first stage was cleared when the
    // modal loop began, and a button without a result of its own leaves the form's result alone.
    EXPECT_EQ(afterPlain, mrNone);
}

// 3. Timers ---------------------------------------------------------------------------------

struct TimerStep {
    // Compared for equality with a counter that starts at 1 and goes in whole milliseconds, so a
    // step at 0 or after the row's end would not be carried out.
    int at;        // ms after the timers are made
    int timer;     // index in creation order
    char what;     // 'i': interval, 'e': enabled
    // Milliseconds for 'i'; for 'e' zero disables and any other value enables.
    unsigned value;
};

// One script for one or more timers: starting values, changes on the way, and the exact ticks
// expected. Times count from the start of the row, not from the start of the clock.
struct TimerCase {
    const char* name;
    std::vector<std::pair<unsigned, bool>> timers; // interval, enabled; in creation order
    // Checks that writing a value a timer already has is no restart: with a rewrite every 10 ms, a
    // 70 ms timer that restarted each time would not tick at all.
    bool rewriteEvery10ms;                         // writes the unchanged values again
    std::vector<TimerStep> steps;
    int until;
    const char* ticks; // "timer@ms", in firing order
};

static_assert(MinTimerInterval == 10, "the table's tick times assume a 10 ms minimum");

// Worked rows: an interval of 100 changed to 70 at 150 ticks at 100, then at 150 + 70 = 220 and
// every 70 after that. Enabling at 30 with interval 50 ticks at 80; the tick due at 130 is lost to
// disabling at 90, and enabling at 95 leads to 145. In the last row timer 0 is restarted at 10 and
// falls due at 60 together with timer 1, yet still goes first, because it was created first.
const TimerCase kTimerCases[] = {
    {"unchanged writes keep the phase", {{70, true}}, true, {}, 300, "0@70 0@140 0@210 0@280"},
    {"a new interval restarts the period", {{100, true}}, true, {{150, 0, 'i', 70}}, 400, "0@100 0@220 0@290 0@360"},
    {"enabling starts a full period", {{50, false}}, false, {{30, 0, 'e', 1}, {90, 0, 'e', 0}, {95, 0, 'e', 1}}, 200, "0@80 0@145 0@195"},
    {"disabling stops", {{50, true}}, true, {{120, 0, 'e', 0}}, 400, "0@50 0@100"},
    {"a disabled timer only stores its interval", {{50, false}}, true, {{20, 0, 'i', 30}, {100, 0, 'e', 1}}, 170, "0@130 0@160"},
    {"below the minimum", {{1, true}}, false, {}, 35, "0@10 0@20 0@30"},
    {"creation order breaks ties", {{60, true}, {20, true}}, false, {}, 120, "1@20 1@40 0@60 1@60 1@80 1@100 0@120 1@120"},
    {"creation order, not restart order", {{30, true}, {60, true}}, false, {{10, 0, 'i', 50}}, 60, "0@60 1@60"},
};

// Handlers here only log, which is no write the class library sees: the
// timers would sleep after their first tick. The pace is that of timers
// ticking at every period; sleeping has tests of its own.
struct TickingAlways {
    // The scheduler is shared by all tests, so sleeping is switched off for one scope and back on
    // when the scope ends, even if a test leaves early. The destructor sets it to on rather than
    // to its former value.
    TickingAlways() { AppScheduler().SetSleeping(false); }
    ~TickingAlways() { AppScheduler().SetSleeping(true); }
};

TEST(Timers, FollowTheirScriptOnTheManualClock)
{
    TickingAlways ticking;
    for (const TimerCase& row : kTimerCases) {
        SCOPED_TRACE(row.name);
        // The manual clock is not set back between rows, so each row measures from its own start.
        const std::int64_t t0 = testing_support::Clock().NowUs();
        std::string log;
        std::vector<std::unique_ptr<TTimer>> timers;
        for (const auto& [interval, enabled] : row.timers) {
            auto t = std::make_unique<TTimer>(nullptr);
            // Enabled is written before the interval, so a timer meant to start disabled is
            // already so when it gets its interval and has merely to store it.
            t->SetEnabled(enabled);
            t->SetInterval(interval);
            // The index is taken from the vector's size before the push_back below, which makes it
            // the position in creation order. The clock counts in microseconds, hence the division
            // by 1000.
            t->OnTimer = [&log, t0, i = timers.size()](TObject*) {
                log += (log.empty() ? "" : " ") + std::to_string(i) + "@" + std::to_string((testing_support::Clock().NowUs() - t0) / 1000);
            };
            timers.push_back(std::move(t));
        }
        for (int now = 1; now <= row.until; ++now) {
            // The clock moves first and the script's steps follow, so a tick due in the same
            // millisecond as a step comes before it.
            Advance(1);
            for (const TimerStep& s : row.steps) {
                if (s.at != now) continue;
                if (s.what == 'i')
                    timers[s.timer]->SetInterval(s.value);
                else
                    timers[s.timer]->SetEnabled(s.value != 0);
            }
            // Runs after the steps, so it repeats the values the script has just set and not the
            // former ones.
            if (row.rewriteEvery10ms && now % 10 == 0)
                for (auto& t : timers) {
                    t->SetInterval(t->Interval());
                    t->SetEnabled(t->Enabled());
                }
        }
        EXPECT_EQ(log, row.ticks);
    }
}

TEST_F(VclTest, TimersTickInsideAModalLoop)
{
    auto* timer = new TTimer(form);
    timer->SetInterval(20);
    // Gives the handler something to write: a tick that writes nothing would let the timer go to
    // sleep, and the count inside the loop would fall short.
    auto* count = Put<TLabel>(form, 8, 8, 50, 20);
    int ticks = 0, ticksInside = -1;
    bool modalInside = false;
    // Each tick shows something new, so none of them is idle.
    timer->OnTimer = [&](TObject*) { count->SetCaption(std::to_string(++ticks)); };
    // The clock is moved from inside the modal loop. At 20 ms a tick, 100 ms makes five; Close
    // then ends the loop, so ShowModal returns and the test can compare.
    Queue([&] {
        modalInside = form->Modal();
        Advance(100);
        ticksInside = ticks;
        form->Close();
    });
    form->ShowModal();
    EXPECT_TRUE(modalInside);
    EXPECT_EQ(ticksInside, 5);
}

// Idle timers sleep ----------------------------------------------------------------------------

struct SleepTimer {
    // As asked for, before the minimum is applied: the rows with 1 describe timers that tick every
    // 10 ms.
    unsigned interval;
    // What a tick does: 'k' writes "k" into its label, 'n' writes its own tick
    // count, 'c' copies the next timer's label into its own, 'e' and 'f'
    // write "empty" and "full" into the shared status label.
    char does;
};

struct SleepEvent {
    // Events come after the clock has reached this millisecond, so a tick due at the same time has
    // already run or has been slept through.
    int at;
    // 'c' a click on a button, 'w' a new caption written from code, 'u' the
    // same caption written again.
    char what;
};

// Played twice by IdleTimersSleepAndWakeInPhase, with sleeping on and off. The expected ticks
// describe the first run; the second supplies the writes that the first has to reproduce.
struct SleepCase {
    const char* name;
    std::vector<SleepTimer> timers; // in creation order
    std::vector<SleepEvent> events;
    int until;
    const char* ticks; // "timer@ms" with sleeping timers, in firing order
    bool allAsleep;    // at the end
};

// Two rules explain most rows. A timer sleeps after a tick that wrote nothing: at 70 ms the first
// tick writes "k" and the one at 140 does not. A waking event does not shift the phase: a click at
// 200 leads to a tick at 210 = 3 x 70, not at 270. Timers faster than the minimum also settle
// within an instant, hence "0@10 0@10": one tick that writes and one that confirms.
const SleepCase kSleepCases[] = {
    {"an idle timer sleeps after a tick that wrote nothing", {{1, 'k'}}, {}, 300, "0@10 0@10", true},
    {"a click wakes it, and it ticks in phase", {{70, 'k'}}, {{200, 'c'}}, 400, "0@70 0@140 0@210", true},
    {"a write from code wakes it, an unchanged one does not", {{70, 'k'}}, {{160, 'u'}, {250, 'w'}}, 400,
     "0@70 0@140 0@280", true},
    {"a paced timer keeps its phase across sleep", {{100, 'k'}}, {{250, 'c'}, {730, 'c'}}, 900,
     "0@100 0@200 0@300 0@800", true},
    {"a phase point already past when the event comes is not ticked", {{100, 'k'}}, {{300, 'c'}}, 500,
     "0@100 0@200 0@400", true},
    {"a tick that writes keeps its timer awake", {{70, 'n'}}, {}, 300, "0@70 0@140 0@210 0@280", false},
    // ... and then, tried at the end of that instant, sleeps on: at 150 it
    // would copy what it copied at 100.
    {"a sleeper due at the writer's instant and after it ticks then", {{100, 'n'}, {50, 'c'}}, {}, 300,
     "1@50 0@100 1@100 0@200 1@200 0@300 1@300", false},
    {"a sleeper due at the writer's instant and before it waits a period", {{50, 'c'}, {100, 'n'}}, {}, 300,
     "0@50 1@100 0@150 0@200 1@200 0@250 0@300 1@300", false},
    {"a timer woken by a paced writer sleeps on when its try would write nothing", {{20, 'n'}, {100, 'k'}}, {},
     300, "0@20 0@40 0@60 0@80 0@100 1@100 0@120 0@140 0@160 0@180 0@200 1@200 0@220 0@240 0@260 0@280 0@300 1@300",
     false},
    {"the fast correction of a slow write comes in the same instant", {{1, 'f'}, {100, 'e'}}, {}, 300,
     "0@10 0@10 1@100 0@100 0@100 1@200 0@200 0@200 1@300 0@300 0@300", false},
    {"settling reaches a fast timer created after the writer", {{100, 'e'}, {1, 'f'}}, {}, 200,
     "1@10 1@10 0@100 1@100 1@100 0@200 1@200 1@200", false},
};

// What one run leaves behind for comparison. Ticks may differ between a sleeping and a ticking
// run; the writes may not.
struct SleepRun {
    std::string ticks;
    std::vector<std::string> writes; // the labels' writes, "ms label=value"
    std::uint64_t handlerRuns = 0;
    // Taken at the end of the script, before the timers are destroyed.
    bool allAsleep = false;
};

// Plays one row on the given form and removes everything it put there, so the same form serves all
// rows and both modes. The sequence is: build labels and timers, show, install the recording hook,
// play the script, read the results, then dismantle.
SleepRun PlaySleepCase(TForm* form, const SleepCase& row, bool sleeping)
{
    AppScheduler().SetSleeping(sleeping);
    SleepRun run;
    // Both runs of a row happen at different times on the same clock; times relative to this point
    // make their logs comparable.
    const std::int64_t t0 = testing_support::Clock().NowUs();
    auto ms = [t0] { return std::to_string((testing_support::Clock().NowUs() - t0) / 1000); };
    auto* status = Put<TLabel>(form, 200, 8, 100, 20);
    status->SetName("status");
    auto* other = Put<TLabel>(form, 200, 40, 100, 20);
    other->SetName("other");
    // Has no handler: the click matters merely as user input that passes through the class library
    // and wakes sleepers.
    auto* button = Put<TButton>(form, 200, 70, 75, 25);
    std::vector<TLabel*> labels;
    std::vector<std::unique_ptr<TTimer>> timers;
    for (const SleepTimer& st : row.timers) {
        const size_t i = timers.size();
        labels.push_back(Put<TLabel>(form, 8, 8 + 24 * int(i), 100, 20));
        labels.back()->SetName("label" + std::to_string(i));
        // Made without an owner, so the vector alone decides when the timers go, which has to be
        // before the labels their handlers write to.
        auto t = std::make_unique<TTimer>(nullptr);
        t->SetInterval(st.interval);
        // The tick count lives inside the closure, one for each timer, hence mutable. The labels
        // are captured by reference, since a handler may read the label of a timer created after
        // its own; all of them exist before the first Advance.
        t->OnTimer = [&run, &labels, status, ms, i, does = st.does, count = 0](TObject*) mutable {
            // A try is no tick: it logs nothing and counts nothing.
            if (!AppScheduler().Trying()) {
                run.ticks += (run.ticks.empty() ? "" : " ") + std::to_string(i) + "@" + ms();
                // Counting in a try would make an 'n' timer write a new number there, and the try
                // would then appear to have work to do.
                ++count;
            }
            switch (does) {
            case 'k': labels[i]->SetCaption("k"); break;
            case 'n': labels[i]->SetCaption(std::to_string(count)); break;
            // The index wraps round, so the last timer copies from the first. With {100, 'n'} and
            // {50, 'c'}, timer 1 copies the count that timer 0 writes.
            case 'c': labels[i]->SetCaption(labels[(i + 1) % labels.size()]->Caption()); break;
            case 'e': status->SetCaption("empty"); break;
            case 'f': status->SetCaption("full"); break;
            }
        };
        timers.push_back(std::move(t));
    }
    form->Show();
    Pump();
    // Installed after the form is shown, so what happens while building is not recorded. The
    // filter keeps label texts alone, which leaves out other controls and other properties.
    AppScheduler().OnWrite = [&](const TComponent* who, const char* what, const std::string& value) {
        if (dynamic_cast<const TLabel*>(who) && std::string(what) == "Text")
            run.writes.push_back(ms() + " " + who->Name() + "=" + value);
    };
    // The scheduler's counter runs on across cases, so a difference is taken.
    const std::uint64_t ticks0 = AppScheduler().Ticks();
    int written = 0;
    for (int now = 1; now <= row.until; ++now) {
        Advance(1);
        for (const SleepEvent& e : row.events) {
            if (e.at != now) continue;
            if (e.what == 'c') MouseClick(button, 30, 12);
            // The number makes each caption new, so this is a real write; the 'u' event below
            // writes back what is already there and must wake nothing.
            if (e.what == 'w') other->SetCaption("w" + std::to_string(++written));
            if (e.what == 'u') other->SetCaption(other->Caption());
        }
    }
    run.handlerRuns = AppScheduler().Ticks() - ticks0;
    // A negative due time means that no timer is waiting to tick.
    run.allAsleep = AppScheduler().NextDueUs() < 0;
    // The hook refers to local variables of this function and must be gone before it returns.
    AppScheduler().OnWrite = nullptr;
    AppScheduler().SetSleeping(true);
    // Timers go before the labels: their handlers hold pointers to the labels and could otherwise
    // run on deleted ones.
    timers.clear();
    for (TLabel* l : labels) delete l;
    delete status;
    delete other;
    delete button;
    return run;
}

TEST_F(VclTest, IdleTimersSleepAndWakeInPhase)
{
    const RealSleep sleep;
    for (const SleepCase& row : kSleepCases) {
        SCOPED_TRACE(row.name);
        // The same row in both modes. The run with sleeping off is the reference: any write it has
        // that the other lacks means that a sleep skipped something.
        const SleepRun asleep = PlaySleepCase(form, row, true);
        const SleepRun ticking = PlaySleepCase(form, row, false);
        EXPECT_EQ(asleep.ticks, row.ticks);
        EXPECT_EQ(asleep.allAsleep, row.allAsleep);
        EXPECT_FALSE(ticking.allAsleep);
        // What the sleeps skipped would have written nothing.
        EXPECT_EQ(asleep.writes, ticking.writes);
        // Not strictly less in general: a timer that writes on each tick never sleeps, and both
        // runs then have the same number of ticks. Where all end asleep there must be a real
        // saving, which the stricter check below asks for.
        EXPECT_LE(asleep.handlerRuns, ticking.handlerRuns);
        if (row.allAsleep) {
            EXPECT_LT(asleep.handlerRuns, ticking.handlerRuns);
        }
    }
}

TEST_F(VclTest, NothingIsDueWhileEveryTimerSleeps)
{
    const RealSleep sleep;
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    auto* button = Put<TButton>(form, 8, 40, 75, 25);
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    // The first tick writes and the next finds the caption already there, so the timer has nothing
    // left to do and falls asleep early in the 100 ms.
    timer->OnTimer = [&](TObject*) { label->SetCaption("same"); };
    std::vector<std::int64_t> alarms;
    // The back end's own hook is kept and called from the recording one, so the alarm is really
    // set and cleared while its requests are noted. It is put back at the end, because the
    // recorder refers to a local vector.
    auto backend = AppScheduler().OnWakeChanged;
    AppScheduler().OnWakeChanged = [&](std::int64_t due) {
        alarms.push_back(due);
        backend(due);
    };
    ShowForm();
    Advance(100);
    EXPECT_TRUE(timer->Asleep());
    EXPECT_EQ(AppScheduler().NextDueUs(), -1);
    ASSERT_FALSE(alarms.empty());
    // -1 is passed on as well: it tells the back end to stop its alarm. Without that last call a
    // wake-up would still come although nothing is due.
    EXPECT_EQ(alarms.back(), -1) << "the alarm was left armed";

    // A user's click asks for a wake-up again, at the timer's next phase point.
    alarms.clear();
    const std::int64_t now = testing_support::Clock().NowUs();
    MouseClick(button, 30, 12);
    EXPECT_FALSE(timer->Asleep());
    ASSERT_FALSE(alarms.empty());
    // The new alarm lies after now and at most one period away. Due times are in microseconds, so
    // the 10 ms minimum becomes 10,000.
    EXPECT_GT(alarms.back(), now);
    EXPECT_LE(alarms.back(), now + MinTimerInterval * 1000);
    AppScheduler().OnWakeChanged = backend;
}

// The back end's alarm calls RunDue once per wake-up: it settles too, so the
// slow word and the fast correction come in that one call.
TEST_F(VclTest, AWakeUpOfTheAlarmSettlesItsFastTimers)
{
    const RealSleep sleep;
    auto* status = Put<TLabel>(form, 8, 8, 100, 20);
    // Created before the slow timer, so at a common instant the fast one has already had its turn
    // when the slow one writes. The correction therefore depends on settling, not on creation
    // order.
    auto* fast = new TTimer(form);
    fast->SetInterval(1);
    fast->OnTimer = [&](TObject*) { status->SetCaption("full"); };
    auto* slow = new TTimer(form);
    slow->SetInterval(100);
    slow->OnTimer = [&](TObject*) { status->SetCaption("empty"); };
    ShowForm();
    std::vector<std::string> writes;
    // Records each caption in the order of writing, so a missing or late correction shows as a
    // list that ends in "empty".
    status->OnChange = [&](TObject*) { writes.push_back(status->Caption()); };
    for (int wake = 1; wake <= 3; ++wake) {
        SCOPED_TRACE(wake);
        writes.clear();
        // Time passes with no tick on the way; then the alarm rings.
        testing_support::Clock().SetUs(fast->Asleep() ? slow->DueUs() : fast->DueUs());
        // The clock was set straight to a due time: first that of the fast timer, which is still
        // awake, and on later wakes that of the slow one, as the fast one sleeps by then. So wake
        // 1 yields "full", and wakes 2 and 3 yield "empty" followed by "full" from this single
        // call.
        AppScheduler().RunDue();
        if (wake == 1) {
            EXPECT_EQ(writes, (std::vector<std::string>{"full"}));
        } else {
            EXPECT_EQ(writes, (std::vector<std::string>{"empty", "full"}));
        }
        EXPECT_EQ(status->Caption(), "full");
        // Asleep means that the fast timer ticked once more after its correction and wrote
        // nothing, all within the same RunDue.
        EXPECT_TRUE(fast->Asleep()) << "the fast timer did not confirm its correction";
    }
}

// A handler may destroy its own timer, or another one due in the same
// wake-up; the timers left go on.
TEST_F(VclTest, AHandlerMayDestroyTimers)
{
    // The fast case matters on its own: a timer below the minimum may tick again in the same
    // instant to settle, by which time it no longer exists. In the last case the destroyed timer
    // is already due when its predecessor's handler runs.
    const struct {
        const char* what;
        unsigned interval;
        bool other; // the handler destroys the other timer, not its own
    } cases[] = {{"its own, slow", 30, false}, {"its own, fast", 1, false}, {"the next one due", 30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* label = Put<TLabel>(form, 8, 8, 100, 20);
        auto* doomed = new TTimer(form);
        auto* other = new TTimer(form);
        auto* survivor = new TTimer(form);
        doomed->SetInterval(c.interval);
        other->SetInterval(c.interval);
        survivor->SetInterval(20);
        int survivorTicks = 0, doomedTicks = 0;
        // The one to be deleted by the handler. The other of the two is deleted by the test after
        // the run.
        TTimer* victim = c.other ? other : doomed;
        // Holds its own copy of the victim, set to null once the deletion is done. In the last
        // case this timer lives on and ticks again, and must not delete the other one twice.
        doomed->OnTimer = [&, victim](TObject*) mutable {
            ++doomedTicks;
            label->SetCaption(std::to_string(doomedTicks)); // a write: settling comes next
            if (victim) delete victim;
            victim = nullptr;
        };
        other->OnTimer = [&](TObject*) { label->SetCaption("other"); };
        survivor->OnTimer = [&](TObject*) { label->SetCaption("s" + std::to_string(++survivorTicks)); };
        Advance(200);
        // Ten phase points of 20 ms fit into 200 ms; the check asks for nine, so it proves that
        // the survivor keeps going without depending on the last one.
        EXPECT_GE(survivorTicks, 9);
        if (c.other) {
            // With 30 ms the handler comes round several times in 200 ms, which shows that
            // destroying a neighbour did not stop it. A timer that destroys itself must have
            // ticked exactly once.
            EXPECT_GE(doomedTicks, 2);
            delete doomed;
        } else {
            EXPECT_EQ(doomedTicks, 1);
            delete other;
        }
        delete survivor;
        delete label;
    }
}

// The alarm of the back end takes whole milliseconds in an int: a wait is
// rounded up, never negative, and cut to the longest the alarm takes.
TEST(Timers, TheAlarmWaitIsRoundedUpAndClampedNotWrapped)
{
    const std::int64_t longest = std::numeric_limits<int>::max();
    // Waits in microseconds against the alarm in milliseconds. 1 becomes 1 and 1,001 becomes 2,
    // since rounding down would wake before the time. The last row is the longest unsigned
    // interval, 4,294,967,295 ms: forced into an int it would wrap to a negative number, so it has
    // to be cut to 2,147,483,647.
    const struct {
        std::int64_t waitUs;
        std::int64_t ms;
    } cases[] = {{-5'000, 0}, {0, 0}, {1, 1}, {1'000, 1}, {1'001, 2}, {longest * 1000, longest},
                 {(longest + 1) * 1000, longest}, {std::int64_t(std::numeric_limits<unsigned>::max()) * 1000, longest}};
    // The first argument is the due time and the second the present, both on the same clock; with
    // -5,000 the due time has passed and the wait is 0.
    for (const auto& c : cases) EXPECT_EQ(Scheduler::AlarmDelayMs(1'000'000 + c.waitUs, 1'000'000), c.ms) << c.waitUs;
}

// On the real clock a timer far in the future is waited for, not fired at
// once nor dropped: the alarm the back end sets holds.
TEST_F(VclTest, ATimerBeyondTheAlarmsRangeWaitsOnTheRealClock)
{
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    auto* timer = new TTimer(form);
    // About 49.7 days, roughly twice what an int of milliseconds can hold, so the alarm has to be
    // set to less than the timer asks for.
    timer->SetInterval(std::numeric_limits<unsigned>::max());
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { label->SetCaption(std::to_string(++ticks)); };
    // Qt takes a plain function pointer as message handler, so the lambda cannot capture; a static
    // pointer to the local list serves instead and is cleared after the former handler is back.
    static std::vector<std::string>* warnings = nullptr;
    std::vector<std::string> heard;
    warnings = &heard;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        warnings->push_back(m.toStdString());
    });
    // From here on the scheduler no longer follows the manual clock until UseManualClock is called
    // below.
    AppScheduler().UseClock(nullptr);
    // Turning the timer off and on starts a full period, so its due time is reckoned on the clock
    // now in use and not on the manual one.
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    // Gives an alarm that was set wrongly, for example to zero, several chances to go off.
    for (int i = 0; i < 20; ++i) Pump();
    AppScheduler().UseManualClock(&testing_support::Clock());
    timer->SetEnabled(false);
    qInstallMessageHandler(previous);
    warnings = nullptr;
    EXPECT_EQ(ticks, 0);
    // Qt complains about a negative timer interval through its message log, so an empty list shows
    // that the back end asked for nothing of the kind.
    EXPECT_EQ(heard, std::vector<std::string>{});
}

// On the real clock, ticks close together share one wake-up: a timer asked
// for less than the shortest interval may come up to half of that early, any
// other half a millisecond early; none later than it asked.
TEST_F(VclTest, OnTheRealClockTicksCloseTogetherShareAWakeUp)
{
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    // A hand-driven clock passed to UseClock and not to UseManualClock, so the scheduler applies
    // its rules for the real clock while the test still chooses the microsecond. It starts at the
    // present time of the other clock, so time does not jump on the switch.
    ManualClock real;
    real.SetUs(testing_support::Clock().NowUs());
    auto keep = AppScheduler().OnWakeChanged;
    // No alarm is to be set meanwhile: the test calls RunDue itself.
    AppScheduler().OnWakeChanged = nullptr;
    AppScheduler().UseClock(&real);
    // The allowance is half the gap between the asked interval and the 10 ms minimum: (10 - 1) / 2
    // = 4.5 ms for 1 and (10 - 5) / 2 = 2.5 ms for 5. An interval of 20 has no such gap and gets
    // half a millisecond. Each pair of rows tests the last microsecond that fires and the first
    // that does not.
    const struct {
        unsigned interval;
        std::int64_t earlyUs; // how long before its due time the wake-up comes
        bool fires;
    } cases[] = {{1, 4'500, true}, {1, 4'501, false}, {5, 2'500, true}, {5, 2'501, false}, {20, 500, true}, {20, 501, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " ms, " + std::to_string(c.earlyUs) + " us early");
        auto* timer = new TTimer(form);
        timer->SetInterval(c.interval);
        int ticks = 0;
        timer->OnTimer = [&](TObject*) { label->SetCaption(std::to_string(++ticks)); };
        real.SetUs(timer->DueUs() - c.earlyUs);
        AppScheduler().RunDue();
        EXPECT_EQ(ticks > 0, c.fires);
        // Deleted in each pass, so the next row's RunDue finds no other timer due.
        delete timer;
    }
    // The clock is put back first, then the hook, and Rescheduled comes last, so that it runs with
    // both in place after the hook was absent during the cases.
    AppScheduler().UseManualClock(&testing_support::Clock());
    AppScheduler().OnWakeChanged = keep;
    AppScheduler().Rescheduled();
}

// What a label is given during one dispatch reaches its widget when the
// dispatch ends: a word taken back within it never shows.
TEST_F(VclTest, ALabelShowsWhatItIsGivenWhenTheDispatchEnds)
{
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    label->SetCaption("пуста");
    ShowForm();
    auto* shown = qobject_cast<QLabel*>(W(label));
    ASSERT_TRUE(shown);
    std::vector<std::string> seenInside;
    // Stands for one dispatch: writes made inside it are held until the outermost call ends. The
    // widget is read in between to show that neither word gets through early.
    Application->Guard([&] {
        label->SetCaption("заполнена");
        seenInside.push_back(shown->text().toStdString());
        label->SetCaption("пуста");
        seenInside.push_back(shown->text().toStdString());
        label->SetCaption("заполнена");
    });
    // Both readings show the text from before the dispatch, although the first came right after a
    // different caption was written.
    EXPECT_EQ(seenInside, (std::vector<std::string>{"пуста", "пуста"}));
    EXPECT_EQ(shown->text().toStdString(), "заполнена");
    // The late write changes the text alone; the label's size must still be the one it was given.
    EXPECT_EQ(shown->width(), label->Width());
    // Outside any dispatch a write shows at once.
    label->SetCaption("пуста");
    EXPECT_EQ(shown->text().toStdString(), "пуста");
}

// A tried tick changes nothing, not even what its handler does before the
// write that differs, and an error it would show is shown by the tick alone.
TEST_F(VclTest, ATriedTickChangesNothingAndShowsItsErrorAtItsTime)
{
    // Takes the place of the error box for this test by collecting the messages, so an error shown
    // during a try would be found in the list.
    ShownErrors errors;
    auto* pace = Put<TLabel>(form, 8, 8, 100, 20);
    auto* shown = Put<TLabel>(form, 8, 40, 100, 20);
    auto* paced = new TTimer(form);
    paced->SetInterval(20);
    int steps = 0;
    paced->OnTimer = [&](TObject*) { pace->SetCaption(std::to_string(++steps)); };
    // Out of phase with the steps: its phase points are 110, 220, 330, 440.
    auto* slow = new TTimer(form);
    slow->SetInterval(110);
    std::vector<std::string> runs;
    slow->OnTimer = [&](TObject*) {
        // The time stamp is that of the latest step and not of the clock: at 110 five steps have
        // been made, hence "100 tick", and at 330 sixteen, hence "320 tick". At 220 both timers
        // are due and the step goes first, being created first, hence "220 tick".
        runs.push_back(std::to_string(steps * 20) + (AppScheduler().Trying() ? " try" : " tick"));
        // The step count divided by ten: 0 at 110 ms, 1 at 220 and 330, and 2 from step 20 at 400
        // ms on. So the tick at 330 writes nothing new and the timer falls asleep.
        const int tens = std::stoi(pace->Caption()) / 10;
        // Comes before the throw on purpose. From 400 ms on this is the first change the handler
        // makes, and a try has to stop there without hiding the label or reaching the exception.
        shown->SetVisible(tens != 2);
        if (tens == 2) throw Exception("Bad");
        shown->SetCaption(std::to_string(tens));
    };
    ShowForm();
    Advance(430);
    // It slept after 330; the steps woke it and its tries let it sleep on,
    // until the step at 400 made the try meet a change.
    EXPECT_EQ(runs, (std::vector<std::string>{"100 tick", "220 tick", "320 tick", "340 try", "360 try", "380 try",
                                              "400 try"}));
    // The last value written by a real tick, at 220 ms; nothing from the try at 400 has stayed.
    EXPECT_EQ(shown->Caption(), "1");
    EXPECT_TRUE(shown->Visible()) << "the try hid it";
    EXPECT_TRUE(errors.texts.empty()) << "the try showed the error";
    // Reaches 450 and so passes the phase point at 440, where the handler runs for real: now the
    // label is hidden and the error appears, once.
    Advance(20);
    EXPECT_EQ(runs.back(), "440 tick");
    EXPECT_FALSE(shown->Visible());
    EXPECT_EQ(errors.texts, std::vector<std::string>{"Bad."});
}

// Under verification sleepers still tick, and one that writes broke the
// sleeping rule: state changed without the class library hearing of it.
TEST_F(VclTest, VerificationCatchesASleeperThatWrites)
{
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    std::string source = "a";
    // Reads a plain variable that the class library knows nothing about. That makes it possible to
    // change what the handler would write with or without announcing it.
    timer->OnTimer = [&](TObject*) { label->SetCaption(source); };
    std::vector<const Ticker*> broken;
    auto keep = AppScheduler().OnBrokenSleep;
    AppScheduler().OnBrokenSleep = [&](const Ticker* t) { broken.push_back(t); };
    // Verification may already be on for the whole run, so its former state is kept and restored,
    // together with the hook that refers to a local list.
    const bool wasVerifying = AppScheduler().Verifying();
    AppScheduler().SetVerifying(true);
    ShowForm();
    Advance(100);
    ASSERT_TRUE(timer->Asleep());
    // Without verification this would be -1 when the timer sleeps; here it has to go on ticking so
    // that a write by a sleeper can be noticed.
    EXPECT_NE(AppScheduler().NextDueUs(), -1) << "a sleeper under verification still ticks";

    source = "b";
    // The announcement wakes the timer, so its write on the next tick is that of a timer awake and
    // is not reported.
    NoteActivity(); // as every road through the class library does
    Advance(50);
    EXPECT_EQ(label->Caption(), "b");
    EXPECT_TRUE(broken.empty());

    source = "c"; // behind the class library's back
    Advance(50);
    // Five periods fit into the 50 ms, yet a single report is expected, for the first write made
    // while asleep.
    EXPECT_EQ(broken, std::vector<const Ticker*>{timer});

    // A slow timer woken by another's write is tried; a try that changes
    // state without announcing it first broke the rule as well.
    broken.clear();
    auto* slow = new TTimer(form);
    slow->SetInterval(100);
    // Announces activity without writing anything first, and does so once the label reads "d".
    // Until then the handler is idle, so the timer is asleep after the 300 ms below.
    slow->OnTimer = [&](TObject*) {
        if (label->Caption() == "d") NoteActivity();
    };
    Advance(300);
    ASSERT_TRUE(slow->Asleep());
    source = "d";
    NoteActivity();
    // Long enough for the fast timer to write "d" and wake the slow one, but short of the slow
    // one's 100 ms phase point, so its handler runs as a try. The fast timer was woken properly
    // and must not be in the list.
    Advance(20);
    EXPECT_EQ(broken, std::vector<const Ticker*>{slow});
    AppScheduler().SetVerifying(wasVerifying);
    AppScheduler().OnBrokenSleep = keep;
}

// 4. Mouse moves ------------------------------------------------------------------------------

TEST_F(VclTest, MouseMovesReachOnlyTheControlUnderThePointer)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    // The label, the bevel and the group box get no handler: the test wants moves over them to end
    // there and not to be passed on to the form beneath.
    Put<TLabel>(form, 10, 60, 80, 20)->SetCaption("Label");
    Put<TBevel>(form, 10, 90, 80, 30);
    Put<TGroupBox>(form, 110, 10, 100, 100)->SetCaption("Group");
    auto* hidden = Put<TButton>(form, 220, 10, 60, 30);
    hidden->SetVisible(false);
    std::string log;
    // Makes a handler that logs its own name and the coordinates it was given. Entries have no
    // separator, so a move heard twice or by two controls cannot match the expected text.
    auto record = [&log](const char* who) {
        return [&log, who](TObject*, TShiftState, int x, int y) { log += std::string(who) + " " + std::to_string(x) + "," + std::to_string(y); };
    };
    button->OnMouseMove = record("button");
    hidden->OnMouseMove = record("hidden");
    form->OnMouseMove = record("form");
    ShowForm();

    // Positions are in the form's client area; what a handler hears is relative to its own
    // control. 30,25 over the button at 10,10 is heard as 20,15. The hidden button takes no part,
    // so 230,20 reaches the form unchanged.
    const struct {
        const char* over;
        int x, y;
        const char* heard;
    } moves[] = {
        {"button", 30, 25, "button 20,15"},
        {"label", 20, 65, ""},
        {"bevel", 20, 100, ""},
        {"group box", 150, 60, ""},
        {"bare form", 150, 150, "form 150,150"},
        {"hidden button", 230, 20, "form 230,20"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.over);
        log.clear();
        MouseMove(form, m.x, m.y);
        EXPECT_EQ(log, m.heard);
    }
}

// 5. Exceptions -------------------------------------------------------------------------------

struct BoxSeen {
    // Stays 0 when no message box was open at the time, which ExpectErrorBox then reports; the
    // other fields start with values that a real error box would not leave.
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
    // Must be called before the action that opens the box, since that action does not return until
    // the box is closed. The record is held by reference and has to outlive the box.
    Queue([&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        ++seen.count;
        seen.title = box->windowTitle().toStdString();
        seen.text = box->text().toStdString();
        seen.icon = box->icon();
        seen.buttons = int(box->buttons().size());
        seen.onlyOk = box->standardButtons() == QMessageBox::Ok;
        // Ends the box's own loop; without it the action under test would wait for a user.
        box->button(QMessageBox::Ok)->click();
    });
}

// The common look of each error display: one critical box with nothing but OK. The caller supplies
// the text, including the final full stop.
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
        // Each handler gets a closure with its own copy of the name, while all of them share one
        // log. The mark is written before the throw, so it proves that effects made up to that
        // point are kept.
        return [&ran, road] {
            ran += road + ";";
            throw Exception(road + " failed");
        };
    };
    button->OnClick = [f = failing("click")](TObject*) { f(); };
    edit->OnChange = [f = failing("change")](TObject*) { f(); };
    hover->OnMouseMove = [f = failing("mouse")](TObject*, TShiftState, int, int) { f(); };
    timer->OnTimer = [&ticks, f = failing("tick")](TObject*) {
        ++ticks;
        f();
    };
    ShowForm();

    // Four ways into a handler: mouse click, text change, mouse move and timer. The tick comes
    // last and is the one row that moves the clock, so the 50 ms timer cannot go off during the
    // others.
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
        // The other button must still work after each failure; its growing count shows that the
        // event loop and the input handling have survived.
        MouseClick(other, 40, 15);
        EXPECT_EQ(otherClicks, ++expectedClicks);
    }
    // The character was in the box before the change handler threw, and the exception does not
    // take it back.
    EXPECT_EQ(edit->Text(), "x");

    // The failing timer keeps its pace.
    BoxSeen again;
    AnswerNextBox(again);
    // One more period brings the second tick, so an exception neither disables the timer nor
    // changes its interval.
    Advance(50);
    ExpectErrorBox(again, "tick failed.");
    EXPECT_EQ(ticks, 2);
}

TEST_F(VclTest, TheExceptionDisplayEndsTheMessageWithOneFullStop)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    std::string message;
    button->OnClick = [&](TObject*) { throw Exception(message); };
    ShowForm();
    // A full stop is added where there is none, an existing one is not doubled, and an empty
    // message stays empty instead of becoming a lone stop. The Cyrillic row ends in a multi-byte
    // character, after which the stop must still go cleanly.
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

// 6. Windows ----------------------------------------------------------------------------------

class TProbeForm;
// Global because the order of assignment is under test: the form's constructor looks at it to see
// whether it already points to the object being built.
TProbeForm* ProbeForm = nullptr;

// Records, from inside its own construction, the moments CreateForm promises: the variable set
// before the constructor body runs, and OnCreate called after that body has finished.
class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* owner) : TForm(owner)
    {
        // Compares with this and not with null, so a pointer left from an earlier form would not
        // pass.
        variableSetBeforeBuild = ProbeForm == this;
        Button = new TButton(this);
        Button->SetParent(this);
        Button->SetBounds(8, 8, 75, 25);
        // Set within the constructor, so OnCreate can run at the earliest after this line; the
        // flag set at the very end then tells whether it waited for the whole body.
        OnCreate = [this](TObject*) { completeAtCreate = built; };
        built = true;
    }
    TButton* Button;
    bool variableSetBeforeBuild = false;
    bool built = false;
    bool completeAtCreate = false;
};

class WindowsTest : public VclTest {
protected:
    // Runs before the base destructor, so both windows are gone when that resets the application's
    // forms. Deleting null is harmless where a form was not created. The global is cleared because
    // the next test would otherwise find a dangling pointer.
    ~WindowsTest() override
    {
        delete second;
        delete ProbeForm;
        ProbeForm = nullptr;
    }
    void CreateBoth()
    {
        // The first form created this way becomes the main form, so the order decides which
        // window's closing ends the program. The fixture's own form is made with new and does not
        // count.
        Application->CreateForm(ProbeForm);
        Application->CreateForm(second);
    }
    TForm* second = nullptr;
};

TEST_F(WindowsTest, CreateFormSetsTheVariableFirstAndRunsOnCreateLast)
{
    CreateBoth();
    EXPECT_TRUE(ProbeForm->variableSetBeforeBuild);
    EXPECT_TRUE(ProbeForm->completeAtCreate);
    EXPECT_EQ(Application->MainForm(), ProbeForm);
}

TEST_F(WindowsTest, ShowModalReturnsAfterTheClosingHandlerHasFinished)
{
    CreateBoth();
    auto* closer = Put<TButton>(second, 8, 8, 75, 25);
    std::string log;
    closer->OnClick = [&](TObject*) {
        log += "close;";
        second->Close();
        log += "rest;";
    };
    // Queued twice so that the click is posted from within the modal loop: the first closure runs
    // there and the second comes on a later turn.
    Queue([&] {
        log += "idle;";
        Queue([&] { MouseClick(closer, 10, 10); });
    });
    const int result = second->ShowModal();
    log += "returned";
    // "rest;" before "returned" is the point: Close asks the loop to end but does not cut the
    // running handler short.
    EXPECT_EQ(log, "idle;close;rest;returned");
    // Closing without a result set by a button counts as cancelling.
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(W(second)->isVisible());
}

TEST_F(WindowsTest, CloseHidesASecondaryWindowAndQuitsThroughTheMainOne)
{
    CreateBoth();
    ProbeForm->Show();
    second->Show();
    Pump();
    // Closing the secondary window merely hides it: the object is still used below, and the
    // application must not be terminated.
    second->Close();
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(W(second)->isVisible());
    EXPECT_FALSE(Application->Terminated());

    bool terminatedInHandler = false;
    // Shared with closures that may run after this test: they outlive it.
    auto running = std::make_shared<bool>(true), fellThrough = std::make_shared<bool>(false);
    // Captures the two flags by value as shared pointers, because a closure posted here may still
    // be waiting when the test function has returned.
    ProbeForm->Button->OnClick = [&, running, fellThrough](TObject*) {
        ProbeForm->Close();
        // Read right after Close, inside the handler: the request to quit is visible at once
        // although the loop itself ends later.
        terminatedInHandler = Application->Terminated();
        // Posted after the quit: inside the loop only if the quit did not end it.
        Queue([running, fellThrough] {
            // The second posting lets a loop turn pass. If the loop is still running then, the
            // quit had no effect, and exit(1) ends it so that the test fails instead of hanging;
            // if the test is already past Run, the flag makes this do nothing.
            Queue([running, fellThrough] {
                if (!*running) return;
                *fellThrough = true;
                QCoreApplication::exit(1);
            });
        });
    };
    Queue([&] { MouseClick(ProbeForm->Button, 10, 10); });
    Application->Run();
    *running = false;
    EXPECT_TRUE(terminatedInHandler);
    EXPECT_FALSE(*fellThrough);
    // Unlike the secondary window, the main one is not hidden by closing: the end of the program
    // takes it away.
    EXPECT_TRUE(ProbeForm->Visible());
    EXPECT_TRUE(W(ProbeForm)->isVisible());
}

TEST_F(VclTest, LeftAndTopPlaceTheOuterFrame)
{
    // Set before the form is shown, and read again afterwards, because showing a window is when a
    // window system may move it.
    form->SetLeft(123);
    form->SetTop(45);
    EXPECT_EQ(form->Left(), 123);
    EXPECT_EQ(form->Top(), 45);
    ShowForm();
    EXPECT_EQ(form->Left(), 123);
    EXPECT_EQ(form->Top(), 45);
    // Beyond the edge of an ordinary screen on purpose: the position has to be kept as given and
    // not be moved back into view.
    form->SetLeft(2000);
    form->SetTop(2000);
    EXPECT_EQ(form->Left(), 2000);
    EXPECT_EQ(form->Top(), 2000);
}

// 7. Keys ---------------------------------------------------------------------------------------

TEST_F(VclTest, EnterAndEscapeClickTheDialogButtons)
{
    auto* radio = Put<TRadioButton>(form, 8, 8, 100, 20);
    auto* push = Put<TButton>(form, 8, 40, 75, 25);
    auto* def = Put<TButton>(form, 90, 40, 75, 25);
    def->SetDefault(true);
    auto* cancel = Put<TButton>(form, 170, 40, 75, 25);
    cancel->SetCancel(true);
    auto* rich = Put<TRichEdit>(form, 8, 80, 200, 60);
    std::string clicked;
    push->OnClick = [&](TObject*) { clicked += "push;"; };
    def->OnClick = [&](TObject*) { clicked += "default;"; };
    cancel->OnClick = [&](TObject*) { clicked += "cancel;"; };
    ShowForm();

    // A focused push button takes Return for itself, ahead of the default button, while Escape
    // goes to the cancel button from either focus. Shift with Return clicks nothing. The rich-text
    // box keeps Return as text, so there no button is clicked.
    const struct {
        TControl* focus;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* clicked;
        const char* typed;
    } keys[] = {
        {radio, Qt::Key_Return, Qt::NoModifier, "default;", ""},
        {radio, Qt::Key_Enter, Qt::KeypadModifier, "default;", ""},
        {push, Qt::Key_Return, Qt::NoModifier, "push;", ""},
        {radio, Qt::Key_Escape, Qt::NoModifier, "cancel;", ""},
        {push, Qt::Key_Escape, Qt::NoModifier, "cancel;", ""},
        {radio, Qt::Key_Return, Qt::ShiftModifier, "", ""},
        {rich, Qt::Key_Return, Qt::NoModifier, "", "\n"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(::testing::Message() << "key " << k.key << " on " << (k.focus == radio ? "radio" : k.focus == push ? "push" : "rich"));
        rich->SetText("");
        clicked.clear();
        k.focus->SetFocus();
        // An assertion, since with the focus elsewhere the row would test a different case.
        ASSERT_TRUE(k.focus->Focused());
        // Sent to the form, so the key takes its way through the window's handling and not
        // straight into one widget.
        Key(form, k.key, k.mods);
        EXPECT_EQ(clicked, k.clicked);
        EXPECT_EQ(rich->Text(), k.typed);
    }
}

TEST_F(VclTest, RadioButtonsGroupByParent)
{
    auto* box = Put<TGroupBox>(form, 8, 60, 200, 80);
    // 0 and 1 stand on the form, 2 and 3 in the group box, whose coordinates they use. All four
    // have the same owner, so any grouping seen here can come from the parent alone.
    TRadioButton* radios[] = {
        Put<TRadioButton>(form, 8, 8, 100, 20), Put<TRadioButton>(form, 8, 30, 100, 20),
        Put<TRadioButton>(form, 8, 20, 100, 20, box), Put<TRadioButton>(form, 8, 45, 100, 20, box)};
    ShowForm();
    // Writes one digit for each button, either from the control or from the widget, so the two can
    // be compared and found in step.
    auto state = [&](bool widgets) {
        std::string s;
        for (TRadioButton* r : radios) s += (widgets ? static_cast<QRadioButton*>(W(r))->isChecked() : r->Checked()) ? '1' : '0';
        return s;
    };
    // The steps build on each other. Clicking 0 after 2 was checked gives "1010", as they are in
    // different groups; checking 1 then clears 0 but not 2. Clicking the already checked 1 leaves
    // "0110": a radio button is not unchecked by a click.
    const struct {
        bool byUser;
        int radio;
        const char* checked;
    } steps[] = {
        {false, 2, "0010"},
        {true, 0, "1010"},
        {false, 1, "0110"},
        {true, 1, "0110"},
        {true, 3, "0101"},
        {false, 0, "1001"},
        {true, 2, "1010"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << (s.byUser ? "user clicks " : "code checks ") << s.radio);
        if (s.byUser)
            MouseClick(radios[s.radio], 6, 10);
        else
            radios[s.radio]->SetChecked(true);
        EXPECT_EQ(state(false), s.checked);
        EXPECT_EQ(state(true), s.checked);
    }
}

// 8. The platform's controls --------------------------------------------------------------

// The centre of a control in its window's client area.
QPoint CentreInWindow(const TControl* c)
{
    // Maps through the top-level widget, so it also holds for controls nested in a group box.
    QWidget* w = W(c);
    return w->mapTo(w->window(), w->rect().center());
}

TEST_F(VclTest, RichBoxesHaveNoMenuAndTheEditBoxTheEditMenuInTheUsersLanguage)
{
    auto* rich = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 80, 200, 24);
    rich->SetText("текст\u00A0один");
    edit->SetText("текст\u00A0два");
    ShowForm();
    const struct {
        const char* locale;
        std::vector<std::string> editMenu;
    } languages[] = {
        {"C", {"Undo", "Cut", "Copy", "Paste", "Delete", "Select All"}},
        {"ru_RU", {"Отменить действие", "Вырезать", "Копировать", "Вставить", "Удалить", "Выделить всё"}},
    };
    for (const auto& language : languages) {
        // Changes the translation of the whole application, which is why the system's own is set
        // again after the loop. The menu must follow it at the time of opening, since the boxes
        // were made before.
        vcl::qt::TranslateQt(QLocale(QString::fromLatin1(language.locale)));
        const struct {
            const char* name;
            TControl* box;
            std::vector<std::string> menu;
        } boxes[] = {{"rich-text box", rich, {}}, {"edit box", edit, language.editMenu}};
        for (const auto& b : boxes) {
            SCOPED_TRACE(std::string(language.locale) + ", " + b.name);
            const QPoint at = CentreInWindow(b.box);
            SystemClick(form, at.x(), at.y(), Qt::RightButton);
            EXPECT_EQ(TakeOpenMenu(), b.menu);
            // A control for the test itself: the window offers no menu of its own, so an entry
            // found over a box comes from that box.
            SystemClick(form, 300, 200, Qt::RightButton);
            EXPECT_EQ(TakeOpenMenu(), std::vector<std::string>{}) << "the bare window";
        }
    }
    vcl::qt::TranslateQt(QLocale::system());
    // Opening menus must leave the texts alone, including their no-break spaces.
    EXPECT_EQ(rich->Text(), "текст\u00A0один");
    EXPECT_EQ(edit->Text(), "текст\u00A0два");
}

// How many pixels of the box are drawn in the selection's colour.
int HighlightedPixels(const TControl* c)
{
    // Renders the widget afresh, so the count reflects how it would be drawn at this moment. The
    // comparison is exact, so blended pixels at glyph edges are not counted; callers compare with
    // zero.
    const QImage image = W(c)->grab().toImage();
    const QRgb highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == highlight;
    return n;
}

TEST_F(VclTest, ASelectionShowsOnlyWhileItsBoxHoldsTheFocus)
{
    auto* rich = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 80, 200, 24);
    auto* button = Put<TButton>(form, 8, 120, 75, 25);
    TForm* other = new TForm(nullptr);
    other->SetClientSize(100, 60);
    ShowForm();
    const struct {
        const char* how;
        std::function<void()> leave, back;
        // Applies to the edit box alone; the rich-text box has to keep its selection in either
        // case.
        bool editKeepsIt; // Qt's line edit drops its selection when the focus moves on
    } ways[] = {
        {"another control takes the focus", [&] { MouseClick(button, 10, 10); }, nullptr, false},
        {"another window comes in front",
         [&] {
             other->Show();
             Pump();
             QApplication::setActiveWindow(W(other));
             Pump();
         },
         [&] {
             QApplication::setActiveWindow(W(form));
             Pump();
         },
         true},
    };
    for (const auto& way : ways) {
        // Both boxes go through each way of losing the focus. The text and the selection are set
        // anew each time, as the way before may have dropped them.
        for (TControl* box : std::initializer_list<TControl*>{rich, edit}) {
            SCOPED_TRACE(std::string(way.how) + (box == rich ? ", rich-text box" : ", edit box"));
            box->SetText("выделенный текст");
            box->SetFocus();
            if (box == rich) rich->SelectText(3, 8);
            else edit->SelectText(3, 8);
            Pump();
            ASSERT_TRUE(box->Focused());
            // Shows that the highlight can be seen at all with the focus in the box; without this
            // the zero expected later would prove nothing.
            EXPECT_GT(HighlightedPixels(box), 0);
            const auto selection = Caret(box);
            way.leave();
            EXPECT_FALSE(box->Focused());
            EXPECT_EQ(HighlightedPixels(box), 0);
            if (box == rich || way.editKeepsIt) {
                EXPECT_EQ(Caret(box), selection) << "the selection is kept, only not shown";
            }
            // An empty function marks a way that has no return trip. For the window change, coming
            // back must bring focus and highlight back without a new selection.
            if (!way.back) continue;
            way.back();
            EXPECT_TRUE(box->Focused());
            EXPECT_GT(HighlightedPixels(box), 0);
        }
    }
    delete other;
}

TEST_F(VclTest, CopyAndCutPutTheSelectionOnTheClipboardExactly)
{
    auto* rich = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 80, 200, 24);
    ShowForm();
    // Texts with spaces and marks that plain-text conversions like to change.
    const struct {
        const char* what;
        std::string text;
        // Rows with line breaks are left to the rich-text box. The line separator U+2028 is such a
        // row as well: it must come back as itself and not as a newline.
        bool multiline;
    } texts[] = {
        {"no-break spaces", "a\u00A0b\u00A0\u00A0c", false},
        {"other special spaces", "figure\u2007narrow\u202Fthin\u2009ideographic\u3000zero\u200Bwidth", false},
        {"soft hyphen and joiners", "soft\u00ADhyphen zwj👩\u200D💻 non\u200Cjoiner", false},
        {"any script", "Яйчейка 中文 😀👍🏽 ½", false},
        {"line breaks", "first line\nsecond\u00A0line\n\nlast", true},
        {"a line separator", "one\u2028two", true},
    };
    auto clipboard = [] { return QApplication::clipboard()->text().toStdString(); };
    for (const auto& t : texts) {
        for (TControl* box : std::initializer_list<TControl*>{rich, edit}) {
            if (t.multiline && box == edit) continue;
            SCOPED_TRACE(std::string(t.what) + (box == rich ? ", rich-text box" : ", edit box"));
            box->SetText(t.text);
            box->SetFocus();
            // The shortcuts go through the form to the focused box, as a user's would. Select all
            // and copy must put the text on the clipboard unchanged.
            Key(form, Qt::Key_A, Qt::ControlModifier);
            Key(form, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(clipboard(), t.text);

            // A part of it, from its second character to its last but one.
            const QString all = QString::fromStdString(t.text);
            // Counted in UTF-16 units, as the selection is. The first row has 6 units, so units 1
            // to 4 are cut: a no-break space, b and two more no-break spaces. A selection that
            // begins and ends with special spaces is the hard case for a conversion.
            const int from = 1, length = int(all.size()) - 2;
            if (box == rich) rich->SelectText(from, length);
            else edit->SelectText(from, length);
            Key(form, Qt::Key_X, Qt::ControlModifier);
            EXPECT_EQ(clipboard(), all.mid(from, length).toStdString());
            // The caret stands where the text was cut, so pasting there must restore the whole,
            // which checks the clipboard's way back as well.
            Key(form, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box->Text(), t.text) << "cut and pasted back";
        }
    }
}

// What a clipboard holds while its owner changes hands in the middle of a
// paste: no formats to tell, text when asked for it, or nothing at all.
class HalfGoneData : public QMimeData {
public:
    explicit HalfGoneData(QString text) : text_(std::move(text)) {}
    // The two answers contradict retrieveData below: a box that first asks for the formats is told
    // there are none, while one that asks for the text may still get it.
    QStringList formats() const override { return {}; }
    bool hasFormat(const QString&) const override { return false; }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        // Null and empty differ here: a default-made QString is null and stands for data that
        // never arrives, which is answered with an invalid variant.
        if (text_.isNull() || !type.startsWith(QLatin1String("text/plain"))) return {};
        return text_;
    }

private:
    QString text_;
};

// Every box takes a paste of such data without going down, and keeps
// exactly the text that arrived.
TEST_F(VclTest, APasteWhileTheClipboardChangesHandsTakesWhatArrives)
{
    auto* rich = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 80, 200, 24);
    ShowForm();
    const struct {
        const char* what;
        QString arrives;
        std::string kept;
    } cases[] = {
        {"text", QStringLiteral("чужой 中文 😀"), "чужой 中文 😀"},
        {"nothing", QString(), ""},
    };
    for (const auto& c : cases)
        for (TControl* box : std::initializer_list<TControl*>{rich, edit}) {
            SCOPED_TRACE(std::string(c.what) + (box == rich ? ", rich-text box" : ", edit box"));
            box->SetText("");
            box->SetFocus();
            // The clipboard takes ownership of the object, so it is not deleted here.
            QApplication::clipboard()->setMimeData(new HalfGoneData(c.arrives));
            Key(form, Qt::Key_V, Qt::ControlModifier);
            // With nothing arriving the box must stay empty, and reaching this line at all shows
            // that the paste got through.
            EXPECT_EQ(box->Text(), c.kept);
        }
}

TEST_F(VclTest, ARadioGroupIsOneTabStopAndTheArrowsMoveAndCheckWithinIt)
{
    // The controls are created in the order in which Tab should pass them: button, radio buttons
    // on the form, those in the box, last button.
    auto* before = Put<TButton>(form, 200, 8, 75, 25);
    TRadioButton* a[] = {Put<TRadioButton>(form, 8, 8, 100, 20), Put<TRadioButton>(form, 8, 30, 100, 20),
                         Put<TRadioButton>(form, 8, 52, 100, 20), Put<TRadioButton>(form, 8, 74, 100, 20)};
    auto* box = Put<TGroupBox>(form, 8, 100, 150, 80);
    TRadioButton* b[] = {Put<TRadioButton>(form, 8, 20, 100, 20, box), Put<TRadioButton>(form, 8, 45, 100, 20, box)};
    auto* after = Put<TButton>(form, 200, 40, 75, 25);
    // Hidden to show that the arrows skip it when they go round the end of the group.
    a[3]->SetVisible(false);
    a[1]->SetChecked(true);
    ShowForm();
    const std::vector<std::pair<const char*, const TControl*>> named = {
        {"before", before}, {"a0", a[0]}, {"a1", a[1]}, {"a2", a[2]}, {"a3", a[3]}, {"b0", b[0]}, {"b1", b[1]}, {"after", after}};
    auto focused = [&] {
        for (const auto& [name, c] : named)
            if (c->Focused()) return std::string(name);
        return std::string("none");
    };
    // One field for each button, ended by a space: "xt " is checked and a tab stop, "- " is
    // neither. A group should show at most one "t".
    auto state = [&] {
        std::string s;
        for (TRadioButton* r : {a[0], a[1], a[2], a[3], b[0], b[1]})
            s += std::string(r->Checked() ? "x" : "-") + (r->TabStop() ? "t" : "") + " ";
        return s;
    };
    before->SetFocus();
    // Each step: a key (or a click on b1), then the focus and, per radio
    // button of a0..a3 and b0..b1, checked (x) and tab stop (t).
    const struct {
        // 0 stands for no key: the step is then the click on b1.
        int key;
        Qt::KeyboardModifiers mods;
        const char* focus;
        const char* radios;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, "a1", "- xt - - - - "},
        {Qt::Key_Tab, Qt::NoModifier, "after", "- xt - - - - "},
        {Qt::Key_Backtab, Qt::ShiftModifier, "a1", "- xt - - - - "},
        {Qt::Key_Down, Qt::NoModifier, "a2", "- - xt - - - "},
        {Qt::Key_Right, Qt::NoModifier, "a0", "xt - - - - - "}, // round, past the hidden one
        {Qt::Key_Up, Qt::NoModifier, "a2", "- - xt - - - "},
        {Qt::Key_Left, Qt::NoModifier, "a1", "- xt - - - - "},
        {Qt::Key_Left, Qt::NoModifier, "a0", "xt - - - - - "},
        {0, Qt::NoModifier, "b1", "xt - - - - xt "}, // a click on b1
        {Qt::Key_Up, Qt::NoModifier, "b0", "xt - - - xt - "},
        {Qt::Key_Up, Qt::NoModifier, "b1", "xt - - - - xt "},
        {Qt::Key_Tab, Qt::NoModifier, "after", "xt - - - - xt "},
        {Qt::Key_Tab, Qt::NoModifier, "before", "xt - - - - xt "},
        {Qt::Key_Tab, Qt::NoModifier, "a0", "xt - - - - xt "},
        {Qt::Key_Tab, Qt::NoModifier, "b1", "xt - - - - xt "},
    };
    // The steps depend on each other. Tab from a1 first goes to "after", because nothing in the
    // box is checked and so it has no tab stop; once b1 has been clicked, Tab from a0 stops there.
    // Right from a2 passes the hidden a3 and goes round to a0, checking it.
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << "key " << std::hex << step.key << " to " << step.focus);
        if (step.key)
            Key(form, step.key, step.mods);
        else
            MouseClick(b[1], 6, 10);
        EXPECT_EQ(focused(), step.focus);
        EXPECT_EQ(state(), step.radios);
        // Control and widget must agree after each step, since the arrows and clicks change the
        // widget while the test mostly reads the control.
        for (TRadioButton* r : {a[0], a[1], a[2], a[3], b[0], b[1]}) EXPECT_EQ(static_cast<QRadioButton*>(W(r))->isChecked(), r->Checked());
    }
}

TEST_F(VclTest, AControlHiddenWhileItHoldsTheFocusLeavesItToTheWindow)
{
    auto* edit = Put<TEdit>(form, 8, 8, 100, 24);
    auto* button = Put<TButton>(form, 8, 40, 75, 25);
    auto* box = Put<TGroupBox>(form, 120, 8, 150, 80);
    auto* radio = Put<TRadioButton>(form, 8, 20, 100, 20, box);
    radio->SetChecked(true);
    // Hidden from the start and named as the active control before the form is shown, so the form
    // opens with a focus it cannot give to that control.
    auto* hiddenAtFirst = Put<TButton>(form, 8, 80, 75, 25);
    hiddenAtFirst->SetVisible(false);
    TForm* other = new TForm(nullptr);
    other->SetClientSize(100, 60);
    const struct {
        const char* what;
        TControl* focus;
        TControl* hide;
        bool windowInactive;
    } cases[] = {
        {"a focused button", button, button, false},
        {"a group box holding the focused radio button", radio, box, false},
        {"a button focused in a window that is not active", button, button, true},
    };
    form->SetActiveControl(hiddenAtFirst);
    ShowForm();
    QApplication::setActiveWindow(W(form));
    Pump();
    EXPECT_EQ(QApplication::focusWidget(), W(form)) << "the window's active control was hidden";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case hides something, so both are shown again before the next one takes the focus.
        button->SetVisible(true);
        box->SetVisible(true);
        c.focus->SetFocus();
        ASSERT_TRUE(c.focus->Focused());
        // The control is hidden while another window is active. On return the window must not give
        // the focus back to the hidden control nor pass it on to a neighbour.
        if (c.windowInactive) {
            other->Show();
            QApplication::setActiveWindow(W(other));
            Pump();
        }
        c.hide->SetVisible(false);
        Pump();
        if (c.windowInactive) {
            QApplication::setActiveWindow(W(form));
            Pump();
        }
        EXPECT_EQ(QApplication::focusWidget(), W(form));
        // The edit box was created first and is visible, so it is a likely place for the focus to
        // land if it were handed on to another control.
        EXPECT_FALSE(edit->Focused());
        // Enter and the arrows reach the window, where nothing takes them.
        Key(form, Qt::Key_Down);
        Key(form, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), W(form));
    }
    delete other;
}

TEST_F(VclTest, TheButtonEnterWouldClickWearsTheHeavyFrame)
{
    auto* def = Put<TButton>(form, 8, 8, 75, 25);
    def->SetDefault(true);
    auto* cancel = Put<TButton>(form, 90, 8, 75, 25);
    cancel->SetCancel(true);
    auto* push = Put<TButton>(form, 170, 8, 75, 25);
    auto* rich = Put<TRichEdit>(form, 8, 40, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 110, 200, 24);
    auto* radio = Put<TRadioButton>(form, 8, 140, 100, 20);
    ShowForm();
    // One character for each button, in the order default, cancel, push: '#' where Qt draws it as
    // the default button. "--#" therefore means that Enter would click the push button.
    auto framed = [&] {
        std::string s;
        for (TButton* b : {def, cancel, push}) s += static_cast<QPushButton*>(W(b))->isDefault() ? "#" : "-";
        return s;
    };
    EXPECT_EQ(framed(), "#--") << "before anything has the focus";
    // Each step starts from the focus left by the one before. A focused button wears the frame
    // itself; any other focus gives it back to the default button. With the default taken away the
    // focused push button keeps it, and on moving to the edit box no button has it: "---".
    const struct {
        const char* how;
        std::function<void()> focus;
        const char* framed;
    } steps[] = {
        {"rich-text box", [&] { rich->SetFocus(); }, "#--"},
        {"push button clicked", [&] { MouseClick(push, 10, 10); }, "--#"},
        {"edit box", [&] { MouseClick(edit, 10, 10); }, "#--"},
        {"cancel button", [&] { cancel->SetFocus(); }, "-#-"},
        {"radio button", [&] { radio->SetFocus(); }, "#--"},
        {"default button itself", [&] { def->SetFocus(); }, "#--"},
        {"push button by Tab", [&] {
             cancel->SetFocus();
             Key(form, Qt::Key_Tab);
         }, "--#"},
        {"default button taken away", [&] { def->SetDefault(false); }, "--#"},
        {"back to the edit box", [&] { edit->SetFocus(); }, "---"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.how);
        step.focus();
        // Moving the focus may post further events, so these are handled before the frames are
        // read.
        Pump();
        EXPECT_EQ(framed(), step.framed);
    }
}

TEST_F(VclTest, TheErrorBoxShowsTheWholeMessage)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    std::string message;
    button->OnClick = [&](TObject*) { throw Exception(message); };
    ShowForm();
    // A single word of 600 letters and one of 300 Cyrillic ones give ordinary word wrapping no
    // place to break; the last case below has many short words instead, with a distinct one at its
    // end.
    const std::string word(600, 'x'), cyrillic = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "Ж";
        return s;
    }();
    const std::string cases[] = {
        "short",
        "'" + word + "' is not a valid floating point value",
        "'" + cyrillic + "' is not a valid floating point value",
        [] {
            std::string s;
            for (int i = 0; i < 120; ++i) s += "слово ";
            return s + "конец";
        }(),
    };
    for (const std::string& m : cases) {
        SCOPED_TRACE(m.substr(0, 20));
        message = m;
        bool seen = false;
        // Runs inside the box's own loop, while it is open and laid out. It is queued before the
        // click, which does not return until OK has been pressed.
        Queue([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            // This is the object name Qt itself gives to the text label of a message box, so the
            // search depends on Qt keeping it.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            const QString text = box->text();
            EXPECT_EQ(text.toStdString(), m + ".");
            // Every character lies inside the label, and the box on the screen.
            const QRect room = label->contentsRect();
            // Measures the text at the label's real width with practically unlimited height,
            // breaking at any character, so the result is the height the whole message needs. It
            // must fit the room that the label has.
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                                   Qt::TextWrapAnywhere, text);
            EXPECT_LE(needed.height(), room.height());
            EXPECT_LE(needed.width(), room.width());
            EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
            // ...and is drawn there: the last line has ink.
            const QImage shot = label->grab().toImage();
            // Stays -1 if nothing dark is found, in which case the comparison below fails.
            int lowest = -1;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (qGray(shot.pixel(x, y)) < 100) lowest = y;
            // The lowest dark row must lie within the last line of text: below the top of the room
            // plus the height needed less one line. Text that was cut off would leave that line
            // blank even though the label is large enough.
            EXPECT_GT(lowest, room.top() + needed.height() - label->fontMetrics().height());
            box->button(QMessageBox::Ok)->click();
        });
        MouseClick(button, 40, 15);
        EXPECT_TRUE(seen);
    }
}

TEST_F(VclTest, AnErrorBoxTallerThanTheScreenKeepsItsButtonOnIt)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    // Far more text than a screen can show, so here the box has to be limited and cannot show
    // everything; what counts is that it can still be answered.
    button->OnClick = [&](TObject*) { throw Exception(std::string(40000, 'x')); };
    ShowForm();
    bool seen = false;
    Queue([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->height(), screen.height());
        EXPECT_LE(box->width(), screen.width());
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        // The button's rectangle is mapped into the box first, since its own coordinates refer to
        // its parent widget. Together with the size checks above, this means that OK can be
        // reached.
        EXPECT_TRUE(box->rect().contains(QRect(ok->mapTo(box, QPoint(0, 0)), ok->size())));
        ok->click();
    });
    MouseClick(button, 40, 15);
    EXPECT_TRUE(seen);
}

} // namespace

// A picture face and a stock glyph as a button hands them to the screen: drawn
// anew at the device pixel ratio, not a designed-size bitmap blown up.
TEST_F(VclTest, PictureFacesAreDrawnAtTheScreensPixelRatio)
{
    auto* face = Put<TBitBtn>(form, 8, 8, 81, 30);
    // One button has a face made from a text and two colours, the other below a stock kind; both
    // have to meet the same drawing rules.
    face->SetGlyph(TGlyph::Face("Предыдущий", false, clBlack, clTeal));
    auto* stock = Put<TBitBtn>(form, 8, 48, 81, 30);
    stock->SetKind(TBitBtnKind::bkYes);
    ShowForm();

    for (const TBitBtn* button : {face, stock}) {
        const TGlyph& g = button->Glyph();
        const QIcon icon = qobject_cast<QPushButton*>(W(button))->icon();
        // 1.5 is there for its rounding: a glyph 21 wide would need 31.5 pixels and must get 32,
        // so nothing is cut off.
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << g.Text << " at " << scale);
            // Asks the icon for the glyph's logical size at a given ratio, as the button does when
            // painted; the image then has size times ratio in real pixels.
            const QImage img = icon.pixmap(QSize(g.Width, g.Height), scale).toImage();
            EXPECT_EQ(img.devicePixelRatio(), scale);
            EXPECT_EQ(img.size(), QSize(int(std::ceil(g.Width * scale)), int(std::ceil(g.Height * scale))));
            // The picture's bottom-left colour is the transparent one.
            EXPECT_EQ(qAlpha(img.pixel(0, img.height() - 1)), 0);
            EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0);
            if (scale != 2.0) continue;
            // A bitmap blown up to twice its size is made of 2 x 2 blocks of
            // one colour; one drawn at that size has finer edges.
            int finer = 0;
            // Walks over the image in blocks of 2 x 2 and counts those with more than one colour.
            // A doubled bitmap would give 0; the bounds leave out an odd last row or column.
            for (int y = 0; y + 1 < img.height(); y += 2)
                for (int x = 0; x + 1 < img.width(); x += 2) {
                    const QRgb p = img.pixel(x, y);
                    finer += img.pixel(x + 1, y) != p || img.pixel(x, y + 1) != p || img.pixel(x + 1, y + 1) != p;
                }
            EXPECT_GT(finer, 20);
        }
        // Disabled, the picture shows greyed.
        const QImage normal = icon.pixmap(QSize(g.Width, g.Height), 1.0).toImage();
        // Same size as the normal picture but different pixels, so a disabled button neither
        // shifts its face nor leaves it looking enabled.
        const QImage grey = icon.pixmap(QSize(g.Width, g.Height), 1.0, QIcon::Disabled).toImage();
        EXPECT_EQ(grey.size(), normal.size());
        EXPECT_NE(grey, normal);
    }
}
