// The confirmation dialog in front of erase-all, Start and Stop: its openers on
// the main window, the ways out of it, its keys and its modality, through the
// real widgets.
#include <QApplication>

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <tuple>

#include "KeeperFixture.h"
#include "KeeperState.h"
#include "WindowSystem.h"

namespace testing_support {
namespace {

std::string Flags()
{
    return std::to_string(PendingClearAll) + std::to_string(PendingStart) + std::to_string(PendingStop);
}

// The ways out of a shown dialog.
void ClickOk() { MouseClick(Form5->BitBtn1, 40, 15); }
void ClickCancel() { MouseClick(Form5->BitBtn2, 40, 15); }
void PressEnter() { Key(Form5, Qt::Key_Return); }
void PressEsc() { Key(Form5, Qt::Key_Escape); }
void PressSpace() { Key(Form5, Qt::Key_Space); }

// The blank buttons of the main window's command group.
TButton* EraseAll() { return Form1->Button7; }
TButton* StartButton() { return Form1->Button8; }
TButton* StopButton() { return Form1->Button9; }
void Ask(TButton* opener) { MouseClick(opener, 15, 12); }

// What the three commands can change: the store and the editor, the
// playback controller, and the offscreen window.
struct TState : TKeeper {
    bool playing = false;
    bool offscreenShown = false;
    bool operator==(const TState&) const = default;
};

void PrintTo(const TState& s, std::ostream* os)
{
    PrintTo(static_cast<const TKeeper&>(s), os);
    *os << ", playing " << s.playing << ", Form4 shown " << s.offscreenShown;
}

TState Now() { return {Keeper(), Form2->Timer2->Enabled(), Form4->Visible()}; }

class Dialog : public KeeperTest {
protected:
    // Cells "a" to "f", cell 3 current, both stepping modes on, "x" in the
    // editor, no playback.
    void Fill()
    {
        const char* letters[] = {"a", "b", "c", "d", "e", "f"};
        for (int k = 1; k <= 6; ++k) Cells.CellText[k] = letters[k - 1];
        Cells.CurrentCell = 3;
        Cells.AutoAccept = 1;
        Cells.AutoView = 1;
        Form1->RichEdit1->SetText("x");
    }
};

TEST_F(Dialog, OpenersPutTheirQuestionArmTheirCommandAndPlaceTheDialog)
{
    Start();
    struct {
        TButton* (*opener)();
        const char* question;
        const char* armed;
        int left, top; // the main window moved there first
    } const rows[] = {
        {EraseAll, "стереть всё?", "100", 100, 80},
        {StartButton, "Start?", "010", 300, 20},
        {StopButton, "Stop?", "001", 40, 400},
        {EraseAll, "стереть всё?", "100", 520, 260},
    };
    std::map<std::string, int> widths;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.question);
        Form1->SetLeft(row.left);
        Form1->SetTop(row.top);
        WhileModal(Form5, [&] {
            EXPECT_EQ(Form5->StaticText1->Caption(), row.question);
            EXPECT_EQ(Form5->StaticText1->Left(), 48);
            EXPECT_EQ(Form5->StaticText1->Top(), 48);
            widths[row.question] = Form5->StaticText1->Width();
            EXPECT_EQ(Form5->Top(), Form1->Top());
            EXPECT_EQ(Form5->Left(), Form1->Left() + 370);
            EXPECT_EQ(Flags(), row.armed);
            ClickCancel();
        });
        Ask(row.opener());
        EXPECT_FALSE(W(Form5)->isVisible());
        EXPECT_EQ(Flags(), "000");
    }
    EXPECT_GT(widths["Start?"], 0);
    EXPECT_GT(widths["Stop?"], 0);
    EXPECT_GT(widths["стереть всё?"], widths["Start?"]);
    EXPECT_GT(widths["стереть всё?"], widths["Stop?"]);
}

// A question, and what its command does to the state Fill() leaves.
struct TQuestion {
    const char* name;
    TButton* (*opener)();
    const char* armed;
    TState (*command)(TState);
};

const TQuestion Questions[] = {
    {"erase all", EraseAll, "100",
     [](TState s) {
         for (int k = 1; k <= 6; ++k) s.Cells[k] = "";
         return s;
     }},
    {"Start", StartButton, "010",
     [](TState s) {
         s.playing = true;
         s.offscreenShown = true;
         return s;
     }},
    {"Stop", StopButton, "001",
     [](TState s) {
         s.offscreenShown = true;
         return s;
     }},
};

struct TWayOut {
    const char* name;
    void (*leave)();
    bool closes;
    bool runs;
};

const TWayOut WaysOut[] = {
    {"OK clicked", ClickOk, true, true},
    {"Cancel clicked", ClickCancel, true, false},
    {"Esc", PressEsc, true, false},
    {"Enter", PressEnter, true, true},
    {"keypad Enter", [] { Key(Form5, Qt::Key_Enter, Qt::KeypadModifier); }, true, true},
    {"Shift+Enter", [] { Key(Form5, Qt::Key_Return, Qt::ShiftModifier); }, false, false},
    {"close request", [] { SystemClose(Form5); }, true, false},
};

void PrintTo(const TQuestion& q, std::ostream* os) { *os << q.name; }
void PrintTo(const TWayOut& w, std::ostream* os) { *os << w.name; }

class DialogWayOut : public Dialog, public testing::WithParamInterface<std::tuple<TQuestion, TWayOut>> {};

TEST_P(DialogWayOut, OnlyOkRunsTheArmedCommandAndNothingStaysArmed)
{
    const auto& [question, way] = GetParam();
    Start();
    Fill();
    const TState before = Now();

    bool closed = false;
    WhileModal(Form5, [&] {
        EXPECT_EQ(Flags(), question.armed);
        way.leave();
        closed = !ModalOpen(Form5);
    });
    Ask(question.opener());
    EXPECT_EQ(closed, way.closes);
    EXPECT_EQ(Flags(), "000");
    EXPECT_FALSE(W(Form5)->isVisible());
    const TState after = way.runs ? question.command(before) : before;
    EXPECT_EQ(Now(), after);

    // The next question answered with OK runs its own command only.
    WhileModal(Form5, [&] {
        EXPECT_EQ(Flags(), "010");
        ClickOk();
    });
    Ask(StartButton());
    EXPECT_EQ(Flags(), "000");
    TState started = after;
    started.playing = true;
    started.offscreenShown = true;
    EXPECT_EQ(Now(), started);
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogWayOut, testing::Combine(testing::ValuesIn(Questions), testing::ValuesIn(WaysOut)),
                         [](const testing::TestParamInfo<DialogWayOut::ParamType>& p) {
                             std::string name = std::string(std::get<0>(p.param).name) + "_" +
                                                std::get<1>(p.param).name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(Dialog, KeysAnswerWithTheButtonLastPressed)
{
    Start();
    struct {
        const char* how;
        void (*answer)();
        int result;
    } const steps[] = {
        {"Enter at the first showing", PressEnter, mrOk},
        {"Cancel clicked", ClickCancel, mrCancel},
        {"Enter", PressEnter, mrCancel},
        {"Space", PressSpace, mrCancel},
        {"Esc", PressEsc, mrCancel},
        {"Enter after Esc", PressEnter, mrCancel},
        {"OK clicked", ClickOk, mrOk},
        {"Enter", PressEnter, mrOk},
        {"Space", PressSpace, mrOk},
        {"Esc", PressEsc, mrCancel},
        {"Enter after Esc", PressEnter, mrOk},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.how);
        Fill();
        WhileModal(Form5, [&] {
            step.answer();
            EXPECT_FALSE(ModalOpen(Form5));
        });
        Ask(EraseAll());
        EXPECT_EQ(Form5->ModalResult(), step.result);
        EXPECT_EQ(CellLetters(Now().Cells), step.result == mrOk ? "------" : "abcdef");
    }
}

TEST_F(Dialog, OtherWindowsTakeNoInputWhileTheQuestionWaitsButTimersTick)
{
    ShownErrors errors;
    Start();
    Form2->Show();
    Pump();
    const QPoint next = WidgetCentreInWindow(Form1->BitBtn2), view = WidgetCentreInWindow(Form1->BitBtn3);
    const QPoint taskBook = WidgetCentreInWindow(Form1->Button6), eraseAll = WidgetCentreInWindow(Form1->Button7);
    const QPoint start = WidgetCentreInWindow(Form2->Button4);

    // Through the window system both windows take the pointer...
    SystemMove(Form1, next.x(), next.y());
    EXPECT_TRUE(Form1->BitBtn5->Visible());
    SystemClick(Form1, next.x(), next.y());
    EXPECT_EQ(Cells.CurrentCell, 2);
    SystemClick(Form2, start.x(), start.y());
    EXPECT_TRUE(Form2->Timer2->Enabled());
    Form2->Timer2->SetEnabled(false);

    bool taskBookOpened = false;
    WhileModal(Form5, [&] {
        // ...but not while the question waits.
        SystemMove(Form1, view.x(), view.y());
        EXPECT_TRUE(Form1->BitBtn5->Visible());
        EXPECT_FALSE(Form1->BitBtn6->Visible());
        SystemClick(Form1, next.x(), next.y());
        EXPECT_EQ(Cells.CurrentCell, 2);
        SystemClick(Form2, start.x(), start.y());
        EXPECT_FALSE(Form2->Timer2->Enabled());
        SystemClick(Form1, eraseAll.x(), eraseAll.y());
        EXPECT_EQ(Form5->StaticText1->Caption(), "Start?");
        EXPECT_EQ(Flags(), "010");
        Queue([&] {
            if (!Form3->Modal()) return;
            taskBookOpened = true;
            Form3->Close();
        });
        SystemClick(Form1, taskBook.x(), taskBook.y());
        EXPECT_EQ(QApplication::activeModalWidget(), W(Form5));

        // The status display goes on.
        EXPECT_EQ(Form1->Label2->Caption(), "");
        Advance(10);
        EXPECT_EQ(Form1->RichEdit2->Text(), "2");
        Advance(90);
        EXPECT_EQ(Form1->Label2->Caption(), "пуста");
        Cells.CellText[2] = "z";
        vcl::NoteActivity(); // the store changed behind the class library's back
        Advance(10);
        EXPECT_EQ(Form1->Label2->Caption(), "заполнена");
        ClickCancel();
    });
    Ask(StartButton());
    EXPECT_FALSE(taskBookOpened);
    EXPECT_TRUE(errors.texts.empty());
    EXPECT_FALSE(Form2->Timer2->Enabled());
}

} // namespace
} // namespace testing_support
