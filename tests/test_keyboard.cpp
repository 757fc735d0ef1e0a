// Every command with the keyboard alone, through the real widgets on the
// manual clock: the faces by Space and Enter (once per press), the stops a
// keyboard user needs after the designed tab order, and the focus, which
// never rests on a control that screen readers are not offered.
#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <string>
#include <vector>

#include "KeeperFixture.h"
#include "SettingsDriver.h"
#include "WindowSystem.h"

namespace testing_support {
namespace {

TControl* FocusedControl()
{
    QWidget* f = QApplication::focusWidget();
    return f ? vcl::qt::ControlOf(f) : nullptr;
}

std::string NameOf(const TControl* c) { return c ? c->Name() : "nothing"; }

// The controls Tab visits from where the focus is, once round the ring.
std::vector<std::string> TabRing(const TForm* form, int most = 40)
{
    std::vector<std::string> seen;
    const TControl* start = FocusedControl();
    for (int i = 0; i < most; ++i) {
        PressKey(Qt::Key_Tab);
        const TControl* now = FocusedControl();
        if (now == start || !now || (!seen.empty() && seen.front() == NameOf(now))) break;
        EXPECT_EQ(now->ParentForm(), form) << now->Name();
        // Screen readers are offered whatever holds the focus.
        EXPECT_TRUE(now->AccessibleShown()) << now->Name();
        seen.push_back(NameOf(now));
    }
    return seen;
}

// Tab until the control holds the focus.
void TabTo(const TControl* c)
{
    for (int i = 0; i < 40 && FocusedControl() != c; ++i) PressKey(Qt::Key_Tab);
    ASSERT_EQ(NameOf(FocusedControl()), c->Name());
}

// Space held down: the first press, then what the keyboard repeats.
void HoldSpace(int repeats)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    for (int i = 0; i <= repeats; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), i > 0);
        QApplication::sendEvent(target, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(target, &release);
    Pump();
}

class Keyboard : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        Start();
    }
};

TEST_F(Keyboard, TabReachesTheFacesAfterTheDesignedStopsAndNeverAHiddenTwin)
{
    const std::vector<std::string> ring = {"BitBtn11", "RichEdit2", "Button6", "Button7", "Button8", "Button9",
                                           "Button10", "BitBtn2",   "BitBtn3", "BitBtn1", "BitBtn7", "BitBtn9"};
    EXPECT_EQ(TabRing(Form1), ring);
    // With a twin shown under the pointer the ring is the same: the twin is
    // never focused, its face stands for it.
    MouseMove(Form1->BitBtn11, 40, 15);
    ASSERT_TRUE(Form1->BitBtn12->Visible());
    EXPECT_EQ(TabRing(Form1), ring);
    PressKey(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(NameOf(FocusedControl()), "BitBtn9");
}

TEST_F(Keyboard, SpaceAndEnterOnAFaceRunItsTwinOncePerPress)
{
    const struct {
        const char* face;
        TBitBtn* TForm1::*base;
        std::function<void()> prepare;
        std::function<std::string()> seen;
        std::string once, twice;
    } faces[] = {
        {"Следующий", &TForm1::BitBtn2, [] {}, [] { return std::to_string(Cells.CurrentCell); }, "2", "3"},
        {"Предыдущий", &TForm1::BitBtn1, [] {}, [] { return std::to_string(Cells.CurrentCell); }, "6", "5"},
        {"Принять", &TForm1::BitBtn7, [] { Form1->RichEdit1->SetText("текст"); },
         [] { return Cells.CellText[1] + "|" + Form1->RichEdit1->Text(); }, "текст|", "|"},
        {"просмотр", &TForm1::BitBtn3, [] { Cells.CellText[1] = "в ячейке"; },
         [] { return Form1->RichEdit1->Text(); }, "в ячейке", "в ячейке"},
    };
    for (const auto& f : faces) {
        for (const int key : {int(Qt::Key_Space), int(Qt::Key_Return)}) {
            SCOPED_TRACE(std::string(f.face) + (key == Qt::Key_Space ? " Space" : " Enter"));
            TearDown();
            SetUp();
            Cells.AutoView = 0;
            f.prepare();
            vcl::NoteActivity();
            TBitBtn* base = Form1->*f.base;
            TabTo(base);
            if (key == Qt::Key_Space)
                HoldSpace(3);
            else
                PressKey(key);
            EXPECT_EQ(f.seen(), f.once);
            // The focus stays on the face, where the next press goes.
            EXPECT_EQ(NameOf(FocusedControl()), base->Name());
            PressKey(key);
            EXPECT_EQ(f.seen(), f.twice);
        }
    }
}

TEST_F(Keyboard, AClickOnATwinLeavesTheFocusOnItsFace)
{
    Cells.AutoView = 0;
    HoverClick(Form1, 48, 159); // "Следующий"
    EXPECT_EQ(Cells.CurrentCell, 2);
    EXPECT_TRUE(Form1->BitBtn5->Visible());
    EXPECT_EQ(NameOf(FocusedControl()), "BitBtn2");
    // Typing goes nowhere but a space presses the face: once.
    PressKey(Qt::Key_Space);
    EXPECT_EQ(Cells.CurrentCell, 3);
    // The pointer on the bare window hides the twin; the focus stays.
    MouseMove(Form1, 280, 200);
    EXPECT_FALSE(Form1->BitBtn5->Visible());
    EXPECT_EQ(NameOf(FocusedControl()), "BitBtn2");
}

TEST_F(Keyboard, OptionsAndExitByKeys)
{
    TabTo(Form1->BitBtn11);
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(Form2->Visible());
    EXPECT_EQ(Form2->Top(), Form1->Top() + 60);
    QApplication::setActiveWindow(W(Form1));
    Pump();
    TabTo(Form1->BitBtn9);
    PressKey(Qt::Key_Space);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(Keyboard, BlankButtonsOpenTheTaskBookAndAskTheQuestion)
{
    Cells.CellText[4] = "текст";
    vcl::NoteActivity();
    // Task book: the run face, then the number box, then the exit face.
    std::vector<std::string> ring;
    TabTo(Form1->Button6);
    WhileModal(Form3, [&] {
        EXPECT_EQ(FocusedControl(), Form3);
        ring = TabRing(Form3);
        TabTo(Form3->Edit1);
        Type(Form3->Edit1, "10");
        PressKey(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(NameOf(FocusedControl()), "BitBtn5");
        PressKey(Qt::Key_Space);
        EXPECT_EQ(Cells.CurrentCell, 2);
        EXPECT_EQ(Form3->Edit1->Text(), "0");
        EXPECT_EQ(NameOf(FocusedControl()), "BitBtn5");
        TabTo(Form3->BitBtn3);
        PressKey(Qt::Key_Return);
        EXPECT_FALSE(ModalOpen(Form3));
    });
    PressKey(Qt::Key_Space);
    EXPECT_EQ(ring, (std::vector<std::string>{"BitBtn5", "Edit1", "BitBtn3"}));
    EXPECT_FALSE(Form3->Visible());

    // The question: Enter answers it.
    QApplication::setActiveWindow(W(Form1));
    Pump();
    TabTo(Form1->Button7);
    WhileModal(Form5, [] { PressKey(Qt::Key_Return); });
    PressKey(Qt::Key_Return);
    EXPECT_EQ(Cells.CellText[4], "");
}

TEST_F(Keyboard, PlaybackAndClearingAfterTheSettingsWindowsDesignedStops)
{
    OpenSettings();
    // The "Play" page shows first; its buttons and sliders follow Да!!! and
    // the exit face.
    EXPECT_EQ(NameOf(FocusedControl()), "TabbedNotebook1");
    EXPECT_EQ(TabRing(Form2),
              (std::vector<std::string>{"BitBtn1", "BitBtn3", "Button4", "Button3", "TrackBar1", "TrackBar2"}));

    TabTo(Form2->TrackBar2);
    PressKey(Qt::Key_Right);
    EXPECT_EQ(Form2->TrackBar2->Position(), 2);
    TabTo(Form2->Button4);
    PressKey(Qt::Key_Space);
    EXPECT_TRUE(Form2->Timer2->Enabled());
    EXPECT_TRUE(Form4->Visible());
    Advance(vcl::MinTimerInterval + 20);
    EXPECT_EQ(Cells.CurrentCell, 2);

    // The off-screen window took the keyboard; Enter and Space do nothing
    // there, Esc hands it back.
    EXPECT_EQ(QApplication::activeWindow(), W(Form4));
    PressKey(Qt::Key_Return);
    PressKey(Qt::Key_Space);
    EXPECT_EQ(QApplication::activeWindow(), W(Form4));
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activeWindow(), W(Form2));
    EXPECT_EQ(NameOf(FocusedControl()), "Button4");
    TabTo(Form2->Button3);
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(Form2->Timer2->Enabled());
    EXPECT_FALSE(Form1->Timer4->Enabled());

    // Clearing: its page by Ctrl+Tab, then its button after the others.
    Cells.CellText[1] = "текст";
    vcl::NoteActivity();
    QApplication::setActiveWindow(W(Form2));
    Pump();
    TabTo(Form2->TabbedNotebook1);
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Form2->TabbedNotebook1->PageIndex(), 2);
    TabTo(Form2->Button1);
    PressKey(Qt::Key_Space);
    EXPECT_EQ(Cells.CellText[1], "");
}

TEST_F(Keyboard, TheSettingsExitFaceHidesTheWindowByKeys)
{
    OpenSettings();
    TabTo(Form2->BitBtn3);
    PressKey(Qt::Key_Space);
    EXPECT_FALSE(Form2->Visible());
}

} // namespace
} // namespace testing_support
