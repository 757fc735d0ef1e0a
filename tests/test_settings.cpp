// The settings window through its real widgets: its layout, the apply and
// clearing commands, the cell choice, the help page, its keys and leaving it.
#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "KeeperFixture.h"
#include "KeeperState.h"
#include "SettingsDriver.h"

using namespace testing_support;

namespace {

using TRadio = TRadioButton* TForm2::*;

// Drives the settings window, Form2, with simulated clicks, keys and timer ticks, and checks the
// result both in the VCL-style properties and in the Qt widgets behind them. The usual path is
// Load for the cells and modes, OpenSettings, some choices, a command, and then a comparison of
// the whole state from Keeper(), so that an unwanted change shows up as well as a missing one.
// Tables of rows call Restart, so no row sees what the one before left behind. Tables of steps run
// on in one window, each step beginning where the last one ended, so their order matters.
class SettingsWindow : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        Start();
    }
    // The program as just started, for the next row of a table.
    void Restart()
    {
        // Taking down and setting up the base fixture by its qualified names keeps the pairs
        // balanced: the test's own SetUp is matched here, and the new SetUp is matched by the
        // TearDown that the framework runs at the end.
        KeeperTest::TearDown();
        KeeperTest::SetUp();
        Start();
    }
    // Choosing takes a moment: the cell numbers show at the next tick.
    void Choose(TRadio radio)
    {
        // A TRadio is a pointer to member, looked up in Form2 at the moment of the click. A table
        // built before Restart can therefore still be used after it, which a plain TRadioButton
        // pointer would not promise.
        Press(Form2->*radio);
        // Without this wait, a click on a number right after "выбрать" would aim at a button whose
        // GroupBox3 is still hidden.
        Advance(vcl::MinTimerInterval);
    }
};

// After each command the off-screen window has taken activation and the
// keyboard focus; the settings window stays open behind it.
void ExpectOffscreenWindowInFront()
{
    // The form's property and the widget's real state are checked separately, because one could
    // change without the other.
    EXPECT_TRUE(Form4->Visible());
    EXPECT_TRUE(W(Form4)->isVisible());
    EXPECT_EQ(Form4->Left(), 2000);
    EXPECT_EQ(Form4->Top(), 2000);
    EXPECT_EQ(QApplication::activeWindow(), W(Form4));
    // Since this button holds the focus, a further Enter lands here and not on the default button
    // of the settings window. One row of the Enter test relies on that.
    EXPECT_EQ(QApplication::focusWidget(), W(Form4->Button1));
    EXPECT_TRUE(Form2->Visible());
}

TEST_F(SettingsWindow, OpensBesideTheMainWindowAsDesigned)
{
    // The main window is moved before the settings are opened, so the expected place, 385 by 140,
    // has to be worked out from its current position and cannot be a fixed one.
    Form1->SetLeft(120);
    Form1->SetTop(80);
    ASSERT_FALSE(Form2->Visible());
    OpenSettings();

    EXPECT_TRUE(W(Form2)->isVisible());
    EXPECT_EQ(Form2->Left(), 120 + 265);
    EXPECT_EQ(Form2->Top(), 80 + 60);
    EXPECT_EQ(QApplication::activeWindow(), W(Form2));
    EXPECT_EQ(Form2->Caption(), "настрой-й-й-ики");
    EXPECT_EQ(Form2->ClientWidth(), 301);
    EXPECT_EQ(Form2->ClientHeight(), 173);
    EXPECT_EQ(Form2->BorderStyle(), TBorderStyle::bsToolWindow);
    EXPECT_EQ(Form2->BorderIcons(), (TBorderIcons{false, false, false}));
    EXPECT_FALSE(Form4->Visible());

    TTabbedNotebook* book = Form2->TabbedNotebook1;
    // The window opens on the second page. Controls on the other pages are out of sight until
    // their page is turned up, which is why later tests call ShowPage.
    EXPECT_EQ(book->PageIndex(), 1);
    ASSERT_EQ(book->PageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(book->Page(i)->Visible(), i == 1) << "page " << i;
        EXPECT_EQ(book->Page(i)->Left(), 4);
        EXPECT_EQ(book->Page(i)->Top(), 24);
    }

    const struct {
        const char* name;
        const TControl* control;
        const TControl* parent;
        // Positions count from the parent's corner, not the window's. BitBtn3 and BitBtn4 share
        // one rectangle, since the second is the highlighted face that covers the first.
        int left, top, width, height;
        // This is the control's own setting, not whether it can be seen: RadioButton8 expects true
        // although its parent GroupBox3 expects false.
        bool visible, tabStop;
        const char* caption; // nullptr: a content, not a caption
    } controls[] = {
        // The checked radio button is its group's one tab stop; no number is
        // chosen at first, so that group has none.
        {"TabbedNotebook1", book, Form2, 2, 2, 295, 135, true, true, ""},
        {"BitBtn1", Form2->BitBtn1, Form2, 8, 140, 81, 30, true, true, "Да!!!"},
        {"BitBtn3", Form2->BitBtn3, Form2, 96, 140, 81, 30, true, true, ""},
        {"BitBtn4", Form2->BitBtn4, Form2, 96, 140, 81, 30, false, true, ""},
        {"GroupBox1", Form2->GroupBox1, book->Page(0), 40, 0, 177, 97, true, false, ""},
        {"RadioButton1", Form2->RadioButton1, Form2->GroupBox1, 8, 8, 129, 17, true, false, "быстрое занесение"},
        {"RadioButton2", Form2->RadioButton2, Form2->GroupBox1, 8, 24, 105, 17, true, false, "быстрое чтение"},
        {"RadioButton4", Form2->RadioButton4, Form2->GroupBox1, 8, 40, 145, 17, true, false, "быстрое закопирование"},
        {"RadioButton3", Form2->RadioButton3, Form2->GroupBox1, 8, 72, 97, 17, true, true, "отменить всё"},
        {"Button4", Form2->Button4, book->Page(1), 8, 8, 73, 25, true, false, "Start"},
        {"Button3", Form2->Button3, book->Page(1), 8, 40, 73, 25, true, false, "Stop"},
        {"TrackBar1", Form2->TrackBar1, book->Page(1), 96, 10, 153, 25, true, false, nullptr},
        {"TrackBar2", Form2->TrackBar2, book->Page(1), 96, 48, 153, 25, true, false, nullptr},
        {"Button1", Form2->Button1, book->Page(2), 2, 80, 65, 25, true, false, "очистить"},
        {"GroupBox2", Form2->GroupBox2, book->Page(2), 72, 8, 185, 97, true, false, ""},
        {"RadioButton5", Form2->RadioButton5, Form2->GroupBox2, 16, 16, 81, 17, true, true, "все яйчейки"},
        {"RadioButton6", Form2->RadioButton6, Form2->GroupBox2, 16, 40, 65, 17, true, false, "выбрать"},
        {"RadioButton7", Form2->RadioButton7, Form2->GroupBox2, 16, 64, 57, 17, true, false, "данную"},
        {"GroupBox3", Form2->GroupBox3, Form2->GroupBox2, 104, 32, 73, 60, false, false, ""},
        {"RadioButton8", Form2->RadioButton8, Form2->GroupBox3, 8, 8, 25, 17, true, false, "1"},
        {"RadioButton9", Form2->RadioButton9, Form2->GroupBox3, 8, 24, 25, 17, true, false, "2"},
        {"RadioButton10", Form2->RadioButton10, Form2->GroupBox3, 8, 40, 25, 17, true, false, "3"},
        {"RadioButton11", Form2->RadioButton11, Form2->GroupBox3, 40, 8, 25, 17, true, false, "4"},
        {"RadioButton12", Form2->RadioButton12, Form2->GroupBox3, 40, 24, 25, 17, true, false, "5"},
        {"RadioButton13", Form2->RadioButton13, Form2->GroupBox3, 40, 40, 25, 17, true, false, "6"},
        {"RichEdit1", Form2->RichEdit1, book->Page(3), 8, 2, 273, 103, true, true, nullptr},
    };
    for (const auto& c : controls) {
        // Names the row in any failure below; the expectations themselves print only values, which
        // would not tell which control was wrong.
        SCOPED_TRACE(c.name);
        // Also catches a table row whose name and pointer do not belong together.
        EXPECT_EQ(c.control->Name(), c.name);
        EXPECT_EQ(c.control->Parent(), c.parent);
        EXPECT_EQ(c.control->Left(), c.left);
        EXPECT_EQ(c.control->Top(), c.top);
        EXPECT_EQ(c.control->Width(), c.width);
        EXPECT_EQ(c.control->Height(), c.height);
        EXPECT_EQ(c.control->Visible(), c.visible);
        EXPECT_EQ(c.control->TabStop(), c.tabStop);
        // An empty string is still compared, and only nullptr skips the check. BitBtn3, for
        // example, must have no caption, as its word is part of its glyph.
        if (c.caption) {
            EXPECT_EQ(c.control->Caption(), c.caption);
        }
    }

    // "Да!!!" is the stock Yes button, the window's default button.
    EXPECT_EQ(Form2->BitBtn1->Kind(), TBitBtnKind::bkYes);
    EXPECT_TRUE(Form2->BitBtn1->Default());
    EXPECT_EQ(Form2->BitBtn1->Glyph().Width, 18);
    // "Выход" and its highlighted twin, framed.
    for (const TBitBtn* face : {Form2->BitBtn3, Form2->BitBtn4}) {
        EXPECT_EQ(face->Glyph().Text, "Выход");
        EXPECT_EQ(face->Glyph().Width, 73);
        EXPECT_EQ(face->Glyph().Height, 22);
    }
    // The frame is the one difference checked between the two faces. The highlighted one may have
    // any frame colour as long as it has one.
    EXPECT_EQ(Form2->BitBtn3->Glyph().FrameColor, clNone);
    EXPECT_NE(Form2->BitBtn4->Glyph().FrameColor, clNone);
    for (const TTrackBar* bar : {Form2->TrackBar1, Form2->TrackBar2}) {
        EXPECT_EQ(bar->Min(), 1);
        EXPECT_EQ(bar->Max(), 20);
        EXPECT_EQ(bar->Position(), 1);
    }
    EXPECT_EQ(book->Font().Color, clNavy);
    EXPECT_EQ(Form2->RadioButton10->Font().Color, clNavy);
    EXPECT_EQ(Form2->RichEdit1->Font().Color, clBlack);
    EXPECT_EQ(Form2->Timer1->Interval(), 1u);
    EXPECT_TRUE(Form2->Timer1->Enabled());
    EXPECT_EQ(Form2->Timer2->Interval(), 1u);
    // Timer2 stays off until Start is pressed, so the Enter test can read its Enabled state as the
    // sign that playing has begun.
    EXPECT_FALSE(Form2->Timer2->Enabled());
}

// Applying changes the modes step by step instead of replacing them all, so the order of choices
// counts. From {0, 1, 0}, RadioButton4 gives {0, 1, 1} and RadioButton1 after it gives {1, 1, 1};
// RadioButton4 coming last would have turned the first flag off again.
TEST_F(SettingsWindow, ApplySetsTheChosenModes)
{
    // Each choice is clicked and applied in turn; nullptr applies the choice
    // checked at start.
    const struct {
        const char* what;
        // The first flag is AutoAccept and the second AutoView; the third is the one RadioButton4
        // turns on.
        TFlags before;
        std::vector<TRadio> choices;
        TFlags after;
    } rows[] = {
        {"the initial choice turns off what start-up turned on", {0, 1, 0}, {nullptr}, {0, 0, 0}},
        {"занесение, then чтение, leaves both on", {0, 0, 0}, {&TForm2::RadioButton1, &TForm2::RadioButton2}, {1, 1, 0}},
        {"отменить всё turns all three off", {1, 1, 1}, {&TForm2::RadioButton3}, {0, 0, 0}},
        {"закопирование turns AutoAccept off, AutoView kept on", {1, 1, 0}, {&TForm2::RadioButton4}, {0, 1, 1}},
        {"закопирование keeps AutoView off", {1, 0, 0}, {&TForm2::RadioButton4}, {0, 0, 1}},
        {"закопирование, then занесение, leaves both on", {0, 1, 0}, {&TForm2::RadioButton4, &TForm2::RadioButton1}, {1, 1, 1}},
        {"чтение keeps the others", {1, 0, 1}, {&TForm2::RadioButton2}, {1, 1, 1}},
        {"a mode already on stays on", {1, 0, 0}, {&TForm2::RadioButton1}, {1, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        // The current cell and the typed text are given values of their own, so the comparison at
        // the end of the row also proves that applying leaves them and the cells alone.
        Load({Filled, 3, row.before, "набрано"});
        OpenSettings();
        for (TRadio choice : row.choices) {
            // Back to the settings window, as a click on it does.
            W(Form2)->activateWindow();
            Pump();
            // A fatal check, because clicks sent while another window is active would make the
            // rest meaningless. It leaves the whole test, so the remaining rows are not run
            // either.
            ASSERT_EQ(QApplication::activeWindow(), W(Form2));
            // A null member pointer must not be dereferenced; such an entry goes straight to the
            // apply button with whatever is checked.
            if (choice) Press(Form2->*choice);
            Press(Form2->BitBtn1);
            ExpectOffscreenWindowInFront();
        }
        EXPECT_EQ(Keeper(), (TKeeper{Filled, 3, row.after, "набрано"}));
    }
}

TEST_F(SettingsWindow, ClearingEmptiesTheChosenCells)
{
    // Builds the expected cells from a copy of Filled, using the cell numbers themselves as
    // indexes: without({3}) empties cell 3 and keeps the others.
    auto without = [](std::initializer_list<int> cleared) {
        TCells cells = Filled;
        for (int k : cleared) cells[k] = "";
        return cells;
    };
    // Choices are clicked in order before "очистить".
    const struct {
        const char* what;
        // Mostly differs from the number clicked, so that a mix-up of the two would show. With
        // current cell 2 and RadioButton10, captioned "3", cell 3 must be emptied; with current
        // cell 6, a click on "2" and then "данную", cell 6 must be.
        int current;
        std::vector<TRadio> choices;
        TCells after;
    } rows[] = {
        {"all cells, as checked at start", 2, {}, without({1, 2, 3, 4, 5, 6})},
        {"the chosen number", 2, {&TForm2::RadioButton6, &TForm2::RadioButton10}, without({3})},
        {"the last number chosen", 1,
         {&TForm2::RadioButton6, &TForm2::RadioButton9, &TForm2::RadioButton13}, without({6})},
        {"выбрать with no number chosen", 2, {&TForm2::RadioButton6}, Filled},
        {"the current cell", 4, {&TForm2::RadioButton7}, without({4})},
        {"the current cell, a number chosen before", 6,
         {&TForm2::RadioButton6, &TForm2::RadioButton9, &TForm2::RadioButton7}, without({6})},
        {"all cells, a number chosen before", 5,
         {&TForm2::RadioButton6, &TForm2::RadioButton9, &TForm2::RadioButton5}, without({1, 2, 3, 4, 5, 6})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        Load({Filled, row.current, {0, 1, 0}, "набрано"});
        OpenSettings();
        for (TRadio choice : row.choices) Choose(choice);
        Press(Form2->Button1);
        ExpectOffscreenWindowInFront();
        // The modes must still be {0, 1, 0}: "отменить всё" is checked all the while, but clearing
        // must not apply it.
        EXPECT_EQ(Keeper(), (TKeeper{row.after, row.current, {0, 1, 0}, "набрано"}));
    }
}

TEST_F(SettingsWindow, CellNumbersShowOnlyWhileChoosing)
{
    OpenSettings();
    Advance(vcl::MinTimerInterval);
    // QWidget::isVisible is false for any widget with a hidden parent, so the widget checks below
    // mean something only while the page that holds the numbers is shown.
    ShowPage(2);
    QWidget* numbers = W(Form2->GroupBox3);
    EXPECT_FALSE(numbers->isVisible());

    // Each change shows at the next tick, not before.
    Press(Form2->RadioButton6);
    EXPECT_FALSE(Form2->GroupBox3->Visible());
    Advance(vcl::MinTimerInterval);
    EXPECT_TRUE(Form2->GroupBox3->Visible());
    EXPECT_TRUE(numbers->isVisible());

    Press(Form2->RadioButton10);
    Press(Form2->RadioButton5);
    // Two clicks have passed without a tick, so the numbers are still on show although "все
    // яйчейки" is already checked.
    EXPECT_TRUE(Form2->GroupBox3->Visible());
    Advance(vcl::MinTimerInterval);
    EXPECT_FALSE(Form2->GroupBox3->Visible());
    EXPECT_FALSE(numbers->isVisible());

    Press(Form2->RadioButton6);
    Advance(vcl::MinTimerInterval);
    EXPECT_TRUE(numbers->isVisible());
    // Hiding the numbers does not uncheck the chosen one; it is still there when "выбрать" brings
    // them back.
    EXPECT_TRUE(Form2->RadioButton10->Checked());
    // W gives a plain QWidget pointer, and static_cast does not test the type at run time. This
    // needs the widget behind a radio button to be a QAbstractButton.
    EXPECT_TRUE(static_cast<QAbstractButton*>(W(Form2->RadioButton10))->isChecked());
}

// Three parents make three groups: the modes in GroupBox1, the clearing choices in GroupBox2 and
// the numbers in GroupBox3. GroupBox3 lies inside GroupBox2, yet a click on a number must not
// uncheck "выбрать".
TEST_F(SettingsWindow, RadioButtonsGroupByTheirParent)
{
    const std::vector<TRadio> all{&TForm2::RadioButton1,  &TForm2::RadioButton2,  &TForm2::RadioButton3,
                                  &TForm2::RadioButton4,  &TForm2::RadioButton5,  &TForm2::RadioButton6,
                                  &TForm2::RadioButton7,  &TForm2::RadioButton8,  &TForm2::RadioButton9,
                                  &TForm2::RadioButton10, &TForm2::RadioButton11, &TForm2::RadioButton12,
                                  &TForm2::RadioButton13};
    const struct {
        const char* what;
        std::vector<TRadio> clicks;
        std::vector<TRadio> checked;
    } rows[] = {
        {"at start", {}, {&TForm2::RadioButton3, &TForm2::RadioButton5}},
        {"a mode", {&TForm2::RadioButton2}, {&TForm2::RadioButton2, &TForm2::RadioButton5}},
        {"the checked one clicked again stays checked", {&TForm2::RadioButton3, &TForm2::RadioButton5},
         {&TForm2::RadioButton3, &TForm2::RadioButton5}},
        {"a number inside the clearing group is a group of its own",
         {&TForm2::RadioButton6, &TForm2::RadioButton10},
         {&TForm2::RadioButton3, &TForm2::RadioButton6, &TForm2::RadioButton10}},
        {"a number replaces the number before",
         {&TForm2::RadioButton6, &TForm2::RadioButton10, &TForm2::RadioButton12},
         {&TForm2::RadioButton3, &TForm2::RadioButton6, &TForm2::RadioButton12}},
        {"the chosen number clicked again stays chosen",
         {&TForm2::RadioButton6, &TForm2::RadioButton10, &TForm2::RadioButton10},
         {&TForm2::RadioButton3, &TForm2::RadioButton6, &TForm2::RadioButton10}},
        {"another clearing choice keeps the number",
         {&TForm2::RadioButton6, &TForm2::RadioButton8, &TForm2::RadioButton7, &TForm2::RadioButton4},
         {&TForm2::RadioButton4, &TForm2::RadioButton7, &TForm2::RadioButton8}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        OpenSettings();
        for (TRadio click : row.clicks) Choose(click);
        for (TRadio radio : all) {
            // Every button is compared, not just the listed ones, so a button wrongly left checked
            // fails too. After clicks on 6, 10 and 12 the checked ones are 3, 6 and 12: 12 has
            // replaced 10, and 3 is untouched from the start.
            const bool expected = std::find(row.checked.begin(), row.checked.end(), radio) != row.checked.end();
            TRadioButton* button = Form2->*radio;
            EXPECT_EQ(button->Checked(), expected) << button->Name();
            EXPECT_EQ(static_cast<QAbstractButton*>(W(button))->isChecked(), expected) << button->Name();
        }
    }
}

TEST_F(SettingsWindow, HelpPageKeepsItsTextAndLeavesTheReaderAlone)
{
    auto* box = static_cast<QPlainTextEdit*>(W(Form2->RichEdit1));
    Advance(vcl::MinTimerInterval);
    EXPECT_EQ(Form2->RichEdit1->Text(), HelpText);
    EXPECT_EQ(box->toPlainText(), QString::fromUtf8(HelpText));

    int changes = 0;
    // Connected after the first tick, so the counter starts once the help text is known to be in
    // place.
    const QMetaObject::Connection counting =
        QObject::connect(box->document(), &QTextDocument::contentsChanged, [&] { ++changes; });
    OpenSettings();
    ShowPage(3);
    Form2->RichEdit1->SetFocus();
    Type(Form2->RichEdit1, "xyz");
    // Proves that the keys really reached the box; otherwise the restored text after the tick
    // would prove nothing.
    EXPECT_NE(Form2->RichEdit1->Text(), HelpText);
    Advance(vcl::MinTimerInterval);
    EXPECT_EQ(Form2->RichEdit1->Text(), HelpText);
    EXPECT_EQ(box->toPlainText(), QString::fromUtf8(HelpText));
    EXPECT_GT(changes, 3); // three keys typed, then the rewrite

    // The help needs more lines than the box shows: the reader scrolls down
    // and selects something there.
    EXPECT_NE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
    PressKey(Qt::Key_End, Qt::ControlModifier);
    // Shift with Left moves the cursor back and leaves the anchor at the end of the text, so after
    // seven presses the anchor is 7 ahead of the position.
    for (int i = 0; i < 7; ++i) PressKey(Qt::Key_Left, Qt::ShiftModifier);
    const int position = box->textCursor().position();
    const int anchor = box->textCursor().anchor();
    const int scrolled = box->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(anchor - position, 7);

    changes = 0;
    // Over a hundred intervals the text must not be set again while it is already right. Comparing
    // the text alone would miss such a rewrite, but it would raise the counter and could throw
    // away the reader's selection and scroll position.
    Advance(100 * vcl::MinTimerInterval);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(box->textCursor().position(), position);
    EXPECT_EQ(box->textCursor().anchor(), anchor);
    EXPECT_EQ(box->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(Form2->RichEdit1->Text(), HelpText);
    // The lambda holds a reference to the local counter, so the connection must end before the
    // function does; a later change of the document would write to a dead variable.
    QObject::disconnect(counting);
}

TEST_F(SettingsWindow, EnterAppliesUnlessAPushButtonHasTheFocusAndEscDoesNothing)
{
    // AutoView is on here and the choice checked at start turns it off, so {0, 0, 0} after a key
    // means that applying ran, and an unchanged {0, 1, 0} means that it did not.
    const TFlags atStart{0, 1, 0};
    // Each row starts from a fresh program with cells filled; `before` runs
    // after the window has been opened (or, with `beforeOpening`, before).
    const struct {
        const char* what;
        std::function<void()> before;
        bool beforeOpening;
        int key;
        TCells cells;
        TFlags flags;
        // Also true in the last row, where the click made in `before` brings the window forward
        // and Enter itself changes nothing.
        bool commandRan; // the off-screen window came to the front
        bool playing;
    } rows[] = {
        {"Enter on the page tabs applies the checked choice", [] { EXPECT_TRUE(Form2->TabbedNotebook1->Focused()); },
         false, Qt::Key_Return, Filled, {0, 0, 0}, true, false},
        {"the keypad's Enter does the same", [] {}, false, Qt::Key_Enter, Filled, {0, 0, 0}, true, false},
        {"Enter applies whatever choice is checked", [] { Form2->RadioButton1->SetChecked(true); }, true,
         Qt::Key_Return, Filled, {1, 1, 0}, true, false},
        {"Enter on a radio button applies the checked one",
         [] {
             // RadioButton2 gets the focus without being checked. The result {0, 0, 0} comes from
             // RadioButton3, which is still checked; had the focused button been applied, AutoView
             // would have stayed on.
             ShowPage(0);
             Form2->RadioButton2->SetFocus();
         },
         false, Qt::Key_Return, Filled, {0, 0, 0}, true, false},
        {"Esc does nothing", [] {}, false, Qt::Key_Escape, Filled, atStart, false, false},
        {"Enter on Да!!!, reached by Tab, applies", [] {
             PressKey(Qt::Key_Tab);
             EXPECT_TRUE(Form2->BitBtn1->Focused());
         }, false, Qt::Key_Return, Filled,
         {0, 0, 0}, true, false},
        {"Enter on a focused очистить clears instead",
         [] {
             // The button sits on a page that is not shown at opening, and a widget on a hidden
             // page cannot take the focus. The Start row needs no such step, as its page is
             // already up.
             ShowPage(2);
             Form2->Button1->SetFocus();
         },
         false, Qt::Key_Return, TCells{}, atStart, true, false},
        {"Enter on a focused Start starts instead", [] { Form2->Button4->SetFocus(); }, false, Qt::Key_Return, Filled,
         atStart, true, true},
        {"after apply, Enter goes to the off-screen window and does nothing",
         [] {
             // Applying turns AutoView off, and the next line turns it back on by hand. If Enter
             // applied a second time the flag would drop to 0 again, so finding it still on shows
             // that nothing ran.
             Press(Form2->BitBtn1);
             Cells.AutoView = 1;
         },
         false, Qt::Key_Return, Filled, atStart, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        Load({Filled, 2, atStart, ""});
        if (row.beforeOpening) row.before();
        OpenSettings();
        if (!row.beforeOpening) row.before();
        PressKey(row.key);
        EXPECT_EQ(Keeper(), (TKeeper{row.cells, 2, row.flags, ""}));
        EXPECT_EQ(Form2->Timer2->Enabled(), row.playing);
        if (row.commandRan) {
            ExpectOffscreenWindowInFront();
        } else {
            // The key must leave no trace: no off-screen window, and the settings window still
            // open and active.
            EXPECT_FALSE(Form4->Visible());
            EXPECT_TRUE(Form2->Visible());
            EXPECT_EQ(QApplication::activeWindow(), W(Form2));
        }
    }
}

TEST_F(SettingsWindow, ExitHidesTheWindowWithEverythingInIt)
{
    OpenSettings();
    Choose(&TForm2::RadioButton2);
    Choose(&TForm2::RadioButton6);
    Choose(&TForm2::RadioButton11);
    ShowPage(1);
    // The two sliders get different values, both away from the initial 1, so that swapped or reset
    // positions would show.
    Slide(Form2->TrackBar1, 7);
    Slide(Form2->TrackBar2, 13);
    ShowPage(2);

    // Onto "Выход" and click where the pointer is: the highlighted face takes it.
    const int x = Form2->BitBtn3->Left() + 40, y = Form2->BitBtn3->Top() + 15;
    // The point is 136 by 155, well inside the 81 by 30 button. Moving there brings up BitBtn4 in
    // the same place, so the click that follows is aimed at a point of the window and not at a
    // particular button.
    MouseMove(Form2, x, y);
    EXPECT_TRUE(Form2->BitBtn4->Visible());
    HoverClick(Form2, x, y);
    Pump();
    EXPECT_FALSE(Form2->Visible());
    EXPECT_FALSE(W(Form2)->isVisible());

    // Run once while the window is hidden and once after it is opened again. It therefore reads
    // the controls' own properties, which do not depend on the window being on screen.
    auto expectKept = [] {
        EXPECT_EQ(Form2->TabbedNotebook1->PageIndex(), 2);
        EXPECT_TRUE(Form2->RadioButton2->Checked());
        EXPECT_TRUE(Form2->RadioButton6->Checked());
        EXPECT_TRUE(Form2->RadioButton11->Checked());
        EXPECT_EQ(Form2->TrackBar1->Position(), 7);
        EXPECT_EQ(Form2->TrackBar2->Position(), 13);
        EXPECT_TRUE(Form2->BitBtn4->Visible());
    };
    expectKept();
    // Ticks that pass while the window is hidden must not reset anything in it either.
    Advance(10 * vcl::MinTimerInterval);
    OpenSettings();
    EXPECT_TRUE(Form2->Visible());
    expectKept();
    // Real visibility can be asked for only now that the window is open; the numbers show because
    // page 2 and "выбрать" were both kept.
    EXPECT_TRUE(W(Form2->BitBtn4)->isVisible());
    EXPECT_TRUE(W(Form2->GroupBox3)->isVisible());

    // Over the bare window the highlight goes; from the face straight onto
    // other controls it stays.
    MouseMove(Form2, 250, 155);
    EXPECT_FALSE(Form2->BitBtn4->Visible());
    MouseMove(Form2, x, y);
    EXPECT_TRUE(Form2->BitBtn4->Visible());
    const TControl* others[] = {Form2->BitBtn1, Form2->TabbedNotebook1, Form2->GroupBox2, Form2->RadioButton5};
    for (const TControl* other : others) {
        // The highlight is not renewed between the moves, so it has to survive all of them in a
        // row.
        MouseMove(other, 3, 3);
        EXPECT_TRUE(Form2->BitBtn4->Visible());
    }
    EXPECT_TRUE(Form2->Visible());
}

TEST_F(SettingsWindow, CtrlTabTurnsThePagesWhereverTheNotebookHoldsTheFocus)
{
    // Lets the help text settle first. No tick is made during the steps, so a Tab character typed
    // into the help box would not be wiped out before the check of its text.
    Advance(vcl::MinTimerInterval);
    OpenSettings();
    TTabbedNotebook* book = Form2->TabbedNotebook1;
    const Qt::KeyboardModifiers back = Qt::ControlModifier | Qt::ShiftModifier;
    // Each step: where the focus is put first (nothing: it stays), the key,
    // then the page shown and whether the tabs hold the focus.
    const struct {
        const char* what;
        std::function<void()> focus;
        int key;
        Qt::KeyboardModifiers mods;
        // Turning wraps round the four pages: 1, 2, 3, 0, then back to 3 and 2. The slider step
        // begins with page 0 in view and ends there too, because pressing TrackBar1 brings up its
        // page 1 and the backward turn leads from 1 to 0.
        int page;
        bool onTabs;
    } steps[] = {
        {"on the tabs at the first opening", nullptr, Qt::Key_Tab, Qt::ControlModifier, 2, true},
        {"again", nullptr, Qt::Key_Tab, Qt::ControlModifier, 3, true},
        {"round to the first page", nullptr, Qt::Key_Tab, Qt::ControlModifier, 0, true},
        {"backwards, as X sends it", nullptr, Qt::Key_Backtab, back, 3, true},
        {"backwards, Tab with Shift", nullptr, Qt::Key_Tab, back, 2, true},
        {"from a radio button on the page", [] { Press(Form2->RadioButton6); }, Qt::Key_Tab, Qt::ControlModifier, 3, true},
        {"from the help box, which keeps its text", [] { Press(Form2->RichEdit1); }, Qt::Key_Tab, Qt::ControlModifier, 0, true},
        {"from a slider", [] { Press(Form2->TrackBar1); }, Qt::Key_Backtab, back, 0, true},
        {"plain Tab walks into the page", [book] { book->SetFocus(); }, Qt::Key_Tab, Qt::NoModifier, 0, false},
        {"outside the notebook nothing turns", [] { Form2->BitBtn1->SetFocus(); }, Qt::Key_Tab, Qt::ControlModifier, 0, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // An entry of nullptr makes an empty std::function, and calling that would throw.
        if (step.focus) step.focus();
        PressKey(step.key, step.mods);
        EXPECT_EQ(book->PageIndex(), step.page);
        for (int i = 0; i < book->PageCount(); ++i) EXPECT_EQ(W(book->Page(i))->isVisible(), i == step.page) << "page " << i;
        EXPECT_EQ(book->Focused(), step.onTabs);
        // Written as a plain truth check, so a failure prints the short message and not the whole
        // help text twice.
        EXPECT_TRUE(Form2->RichEdit1->Text() == HelpText) << "the help box changed";
    }
    EXPECT_TRUE(Form2->BitBtn1->Focused());
}

TEST_F(SettingsWindow, ArrowsStayInTheRadioGroupOfTheFocusedButton)
{
    OpenSettings();
    Choose(&TForm2::RadioButton6);
    Choose(&TForm2::RadioButton10);
    // Each key from the focused button: then the focused button, and the
    // checked buttons of the clearing choice and of the numbers.
    const struct {
        int key;
        TRadio focus;
        TRadio clearing;
        TRadio number;
    } steps[] = {
        {Qt::Key_Down, &TForm2::RadioButton11, &TForm2::RadioButton6, &TForm2::RadioButton11},
        {Qt::Key_Down, &TForm2::RadioButton12, &TForm2::RadioButton6, &TForm2::RadioButton12},
        {Qt::Key_Right, &TForm2::RadioButton13, &TForm2::RadioButton6, &TForm2::RadioButton13},
        {Qt::Key_Right, &TForm2::RadioButton8, &TForm2::RadioButton6, &TForm2::RadioButton8},
        {Qt::Key_Up, &TForm2::RadioButton13, &TForm2::RadioButton6, &TForm2::RadioButton13},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << "key " << std::hex << step.key << " to " << (Form2->*step.focus)->Name());
        PressKey(step.key);
        EXPECT_TRUE((Form2->*step.focus)->Focused());
        EXPECT_TRUE((Form2->*step.clearing)->Checked());
        EXPECT_TRUE((Form2->*step.number)->Checked());
    }
    // From the clearing choice the arrows never enter the numbers inside it;
    // leaving "выбрать" hides them at the next tick, the chosen one kept.
    Press(Form2->RadioButton6);
    // The outer group is a ring of three: Down leads from RadioButton6 to RadioButton7 and then
    // round to RadioButton5.
    PressKey(Qt::Key_Down);
    EXPECT_TRUE(Form2->RadioButton7->Focused());
    EXPECT_TRUE(Form2->RadioButton7->Checked());
    Advance(vcl::MinTimerInterval);
    EXPECT_FALSE(Form2->GroupBox3->Visible());
    PressKey(Qt::Key_Down);
    EXPECT_TRUE(Form2->RadioButton5->Focused());
    // RadioButton13 was the last number reached above, and it stays checked while the arrows move
    // through the outer group.
    EXPECT_TRUE(Form2->RadioButton13->Checked());
    // The first Up wraps from RadioButton5 to RadioButton7, and the second reaches RadioButton6,
    // which shows the numbers again after a tick.
    PressKey(Qt::Key_Up);
    PressKey(Qt::Key_Up);
    EXPECT_TRUE(Form2->RadioButton6->Checked());
    Advance(vcl::MinTimerInterval);
    EXPECT_TRUE(W(Form2->RadioButton13)->isVisible());
}

TEST_F(SettingsWindow, SliderKeysMoveTheWayOfTheClassicTrackBar)
{
    OpenSettings();
    Press(Form2->TrackBar2);
    ASSERT_TRUE(Form2->TrackBar2->Focused());
    // Sets the starting value explicitly, since the click that gave the slider its focus may have
    // moved the thumb.
    Slide(Form2->TrackBar2, 10);
    // Down, Right and PageDown add 1 and their opposites take 1 away; the page keys go no further
    // than the arrows. A QSlider left to its defaults raises its value on Up and PageUp instead.
    // At the ends the value stays put: Down at 20 gives 20, and PageUp at 1 gives 1.
    const struct {
        int key;
        int position;
    } steps[] = {
        {Qt::Key_Down, 11}, {Qt::Key_PageDown, 12}, {Qt::Key_Right, 13}, {Qt::Key_Up, 12},
        {Qt::Key_PageUp, 11}, {Qt::Key_Left, 10}, {Qt::Key_End, 20}, {Qt::Key_Down, 20},
        {Qt::Key_Home, 1}, {Qt::Key_PageUp, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << "key " << std::hex << step.key);
        PressKey(step.key);
        EXPECT_EQ(Form2->TrackBar2->Position(), step.position);
    }
    // The keys must reach the focused slider alone.
    EXPECT_EQ(Form2->TrackBar1->Position(), 1);
}

} // namespace
