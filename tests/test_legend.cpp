// help: the legend's text, its window, and the timer that keeps the legend in
// the box against the user's edits without ever disturbing an unedited box.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Cp1251.h"
#include "ExtCtrls.h"
#include "Fixture.h"
#include "TextInput.h"
#include "Unit1.h"
#include "WindowSystem.h"

using namespace testing_support;

namespace {

// One legend entry: its number and name, and how many spaces stand between it and the next. The
// defaulted comparison lets EXPECT_EQ match whole vectors of entries.
struct TEntry {
    std::string Text;
    int SpacesAfter;
    bool operator==(const TEntry&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TEntry. A failed comparison then prints the name and the space count instead of raw bytes.
void PrintTo(const TEntry& e, std::ostream* os) { *os << '"' << e.Text << "\" + " << e.SpacesAfter; }

// The task book's ten numbers, in the legend's order, with the runs of spaces
// that place them in rows.
const std::vector<TEntry> Entries = {
    {"21)закр.задачник.", 4}, {"60)закр.всё.", 4}, {"44)отменить всё.", 4}, {"351)Start.", 13},
    {"352)Stop.", 20},        {"30)просмотр.", 16}, {"10)Next.", 26},        {"20)Back.", 20},
    {"40)принять.", 25},      {"15)Б.чтение и б.запись.", 0},
};

// Splits at runs of two or more spaces: single spaces belong to the names.
std::vector<TEntry> ParseEntries(const std::string& text)
{
    // Nothing is dropped: "a b  c" gives {"a b", 2} and {"c", 0}. Leading runs would give an entry
    // with an empty name, and an empty text gives no entries.
    std::vector<TEntry> out;
    size_t i = 0;
    while (i < text.size()) {
        // A space ends the name only when another space or the end of the text follows it, so
        // "44)отменить всё." stays in one piece.
        size_t end = i;
        while (end < text.size() && !(text[end] == ' ' && (end + 1 == text.size() || text[end + 1] == ' '))) ++end;
        // Either the name or the run of spaces is at least one byte long, so i moves forward on
        // every pass and the loop ends.
        size_t next = end;
        while (next < text.size() && text[next] == ' ') ++next;
        out.push_back({text.substr(i, end - i), int(next - end)});
        i = next;
    }
    return out;
}

TEST(LegendText, IsTheTenEntriesWithTheirSpacingIn258CharactersOfCodePage1251)
{
    const std::string legend = Legend;
    // The literal is UTF-8, where a Cyrillic letter takes two bytes, so code points are counted
    // instead of size(). The names make up 126 of them and the spaces 132.
    EXPECT_EQ(CodePoints(legend).size(), 258u);
    EXPECT_EQ(OutsideCp1251(legend), "");
    EXPECT_EQ(legend.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(ParseEntries(legend), Entries);
    std::string joined;
    for (const auto& e : Entries) joined += e.Text + std::string(size_t(e.SpacesAfter), ' ');
    EXPECT_EQ(legend, joined);
}

// Each test gets a form that is created but not yet shown, so the state before the first tick can
// be checked. Tests that need the legend in place call Start() first.
class LegendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the form exists, so that a title set while creating it would show up as a
        // difference.
        title_ = Application->Title();
        Application->CreateForm(Form1);
    }
    void TearDown() override
    {
        // Pending events are delivered while the form is still alive. The global pointer is
        // cleared after the delete so that nothing reaches the dead form through it.
        Pump();
        delete Form1;
        Form1 = nullptr;
        Application->ResetForms();
        Pump();
    }

    QPlainTextEdit* Box() const { return qobject_cast<QPlainTextEdit*>(W(Form1->RichEdit1)); }
    std::string Shown() const { return Box()->toPlainText().toStdString(); }
    int Caret() const { return Box()->textCursor().position(); }
    std::pair<int, int> Selection() const
    {
        // The anchor is the end that stays put and the position is the end that moves, so a
        // selection made with Shift+Right has second greater than first.
        const QTextCursor c = Box()->textCursor();
        return {c.anchor(), c.position()};
    }
    // Timer1 asks for an interval of 1, but the tests step the virtual clock by the minimum
    // interval and count on one such step to fire it.
    void Tick() { Advance(vcl::MinTimerInterval); }

    // The message loop shows the window; the first tick follows.
    void Start()
    {
        Form1->Show();
        Pump();
        Tick();
        Form1->RichEdit1->SetFocus();
        Pump();
        ASSERT_EQ(Shown(), Legend);
        rewrites_ = 0;
        // Connected only after the first tick, so replacing the resource text with the legend is
        // not counted. Call Start once per test: a second connection would count every change
        // twice. With the box as context, the connection ends when the widget does.
        QObject::connect(Box()->document(), &QTextDocument::contentsChange, Box(), [this] { ++rewrites_; });
    }
    // Every change of the box's content since Start, the user's and the timer's.
    int Changes() const { return rewrites_; }
    // The coordinates are those of the viewport, the child widget in which a QPlainTextEdit takes
    // its mouse events.
    void ClickAt(int x, int y) { QTest::mouseClick(Box()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y)); }

    std::string title_;

private:
    int rewrites_ = 0;
};

TEST_F(LegendTest, WindowIsAsDesigned)
{
    EXPECT_EQ(Form1->Name(), "Form1");
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Form1->Caption(), "К Задачнику.");
    EXPECT_EQ(OutsideCp1251(Form1->Caption()), "");
    EXPECT_EQ(OutsideCp1251(Form1->RichEdit1->AccessibleName()), "");
    EXPECT_EQ(Form1->Left(), 497);
    EXPECT_EQ(Form1->Top(), 251);
    EXPECT_EQ(Form1->ClientWidth(), 441);
    EXPECT_EQ(Form1->ClientHeight(), 111);
    EXPECT_EQ(Form1->BorderStyle(), TBorderStyle::bsToolWindow);
    EXPECT_EQ(Form1->BorderIcons(), (TBorderIcons{true, false, false}));
    EXPECT_EQ(Form1->Color(), clBtnFace);
    EXPECT_EQ(Form1->Font(), TFont{});
    // The platform's default title, never set by the program.
    EXPECT_EQ(Application->Title(), title_);

    // Two components, and the box the only control.
    ASSERT_EQ(Form1->Components().size(), 2u);
    EXPECT_EQ(Form1->Components()[0], Form1->RichEdit1);
    EXPECT_EQ(Form1->Components()[1], Form1->Timer1);
    EXPECT_EQ(Form1->Controls(), std::vector<TControl*>{Form1->RichEdit1});

    TRichEdit* box = Form1->RichEdit1;
    EXPECT_EQ(box->Name(), "RichEdit1");
    EXPECT_EQ((std::vector<int>{box->Left(), box->Top(), box->Width(), box->Height()}),
              (std::vector<int>{8, 8, 401, 89}));
    EXPECT_EQ(box->Font(), (TFont{"MS Sans Serif", 13, true, clNavy}));
    EXPECT_FALSE(box->ParentFont());
    EXPECT_TRUE(box->TabStop());
    EXPECT_FALSE(Box()->isReadOnly());
    EXPECT_EQ(Box()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(Box()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Box()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // No change handler is attached: edits are put right by the timer, at its next tick.
    EXPECT_FALSE(box->OnChange);

    EXPECT_EQ(Form1->Timer1->Name(), "Timer1");
    EXPECT_EQ(Form1->Timer1->Interval(), 1u);
    EXPECT_TRUE(Form1->Timer1->Enabled());
}

TEST_F(LegendTest, ShowsItsResourceTextUntilTheFirstTickThenTheLegend)
{
    EXPECT_EQ(Form1->RichEdit1->Text(), "RichEdit1");
    EXPECT_EQ(Shown(), "RichEdit1");
    Form1->Show();
    // Pump delivers events without moving the virtual clock, so the window is on screen while the
    // timer has yet to fire.
    Pump();
    EXPECT_EQ(Shown(), "RichEdit1");
    Tick();
    EXPECT_EQ(Form1->RichEdit1->Text(), Legend);
    EXPECT_EQ(Shown(), Legend);
    // Word wrap breaks it into rows; the text itself has one block.
    EXPECT_EQ(Box()->document()->blockCount(), 1);
}

TEST_F(LegendTest, TicksLeaveAnUneditedBoxAloneSoTheUsersSelectionStaysAndCopies)
{
    Start();
    ClickAt(30, 5);
    for (int i = 0; i < 12; ++i) Key(Form1->RichEdit1, Qt::Key_Right, Qt::ShiftModifier);
    const auto selected = Selection();
    ASSERT_EQ(selected.second - selected.first, 12);
    // Writing the same text again would leave the characters equal but still drop the selection.
    // The document's identity and revision are therefore kept for comparison, next to the change
    // count.
    QTextDocument* const document = Box()->document();
    const int revision = document->revision();

    Advance(500 * vcl::MinTimerInterval);

    EXPECT_EQ(Changes(), 0);
    EXPECT_EQ(Box()->document(), document);
    EXPECT_EQ(document->revision(), revision);
    EXPECT_EQ(Selection(), selected);
    Key(Form1->RichEdit1, Qt::Key_C, Qt::ControlModifier);
    // Cursor positions count UTF-16 units, not UTF-8 bytes, so the expected piece is cut from a
    // QString.
    const QString legend = QString::fromUtf8(Legend);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), legend.mid(selected.first, 12).toStdString());
}

TEST_F(LegendTest, AnyEditOfTheCharactersIsUndoneAtTheNextTick)
{
    Start();
    // The edits run one after another on the same form, each starting from the legend that the
    // previous tick restored. The caret stays wherever that left it, so each edit places it or
    // selects text first.
    const TControl* box = Form1->RichEdit1;
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a letter typed at the start", [&] { Key(box, Qt::Key_Home, Qt::ControlModifier); TypeText(box, "ж"); }},
        {"a letter typed in the middle", [&] { ClickAt(120, 20); TypeText(box, "x"); }},
        {"Enter at the end", [&] { Key(box, Qt::Key_End, Qt::ControlModifier); Key(box, Qt::Key_Return); }},
        {"a character taken out with Backspace", [&] { ClickAt(120, 5); Key(box, Qt::Key_Backspace); }},
        {"select all and delete", [&] { Key(box, Qt::Key_A, Qt::ControlModifier); Key(box, Qt::Key_Delete); }},
        {"a cut", [&] {
             Key(box, Qt::Key_Home, Qt::ControlModifier);
             // The legend begins with "21)", so these three steps select exactly that.
             for (int i = 0; i < 3; ++i) Key(box, Qt::Key_Right, Qt::ShiftModifier);
             Key(box, Qt::Key_X, Qt::ControlModifier);
         }},
        {"a paste of other text", [&] {
             Key(box, Qt::Key_A, Qt::ControlModifier);
             PasteText(box, "чужой текст");
         }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        e.edit();
        Pump();
        // Guards against an edit that changed nothing, such as a Backspace at the very start,
        // after which the checks below would prove nothing.
        ASSERT_NE(Shown(), Legend);
        const int byUser = Changes();

        Tick();
        EXPECT_EQ(Shown(), Legend);
        EXPECT_EQ(Form1->RichEdit1->Text(), Legend);
        const int byTick = Changes();
        EXPECT_GT(byTick, byUser) << "the tick rewrote the box";

        // One rewrite has to be enough: ten more periods must add no change to the count.
        Advance(10 * vcl::MinTimerInterval);
        EXPECT_EQ(Changes(), byTick) << "the restored box is left alone";
    }
}

// What counts is the text at the moment of the tick, not whether the box was touched in between.
// The caret must stay too, which a rewrite would put at risk.
TEST_F(LegendTest, ALetterTypedAndDeletedBeforeATickLeavesNothingToRewrite)
{
    Start();
    ClickAt(150, 40);
    const int caret = Caret();
    TypeText(Form1->RichEdit1, "ю");
    Key(Form1->RichEdit1, Qt::Key_Backspace);
    Pump();
    ASSERT_EQ(Shown(), Legend);
    const int byUser = Changes();
    // Shows that the counter did see the typing and the Backspace, so an unchanged count after the
    // ticks means the timer wrote nothing.
    ASSERT_GT(byUser, 0);

    Advance(10 * vcl::MinTimerInterval);

    EXPECT_EQ(Changes(), byUser);
    EXPECT_EQ(Caret(), caret);
    EXPECT_EQ(Form1->RichEdit1->Text(), Legend);
}

TEST_F(LegendTest, ARightClickOpensNoMenuAndLeavesTheSelection)
{
    Start();
    ClickAt(30, 5);
    for (int i = 0; i < 5; ++i) Key(Form1->RichEdit1, Qt::Key_Right, Qt::ShiftModifier);
    const auto selected = Selection();
    // The box covers 8 to 409 across and 8 to 97 down, so the first two points fall on it and the
    // last on the bare form beyond its corner.
    for (QPoint at : {QPoint(40, 12), QPoint(200, 60), QPoint(430, 100)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        SystemClick(Form1, at.x(), at.y(), Qt::RightButton);
        EXPECT_EQ(TakeOpenMenu(), std::vector<std::string>{});
    }
    Tick();
    EXPECT_EQ(Shown(), Legend);
    EXPECT_EQ(Changes(), 0);
    EXPECT_EQ(Selection().second - Selection().first, selected.second - selected.first);
}

TEST_F(LegendTest, TheCloseButtonEndsTheMessageLoop)
{
    Start();
    // Checked first, so that the flag seen afterwards can only come from closing the main form.
    ASSERT_FALSE(Application->Terminated());
    SystemClose(Form1);
    EXPECT_TRUE(Application->Terminated());
}

} // namespace
