// The task book: opened from the main window, an action number typed into its
// box and run by its twin button, through the real widgets.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "KeeperFixture.h"
#include "KeeperState.h"
#include "WindowSystem.h"

namespace testing_support {
namespace {

// Client-area points of the task book.
const QPoint RunBase(171, 31);   // BitBtn5, under its twin BitBtn6
const QPoint ExitBase(48, 87);   // BitBtn3, under its twin BitBtn4
const QPoint InBox(20, 27);      // Edit1
const QPoint Bare(170, 90);      // no control

class TaskBook : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        separator_ = vcl::DecimalSeparator();
    }
    void TearDown() override
    {
        vcl::SetDecimalSeparator(separator_);
        KeeperTest::TearDown();
    }

    // The blank button at the top of the main window's command group.
    void OpenTaskBook() { MouseClick(Form1->Button6, 32, 12); }

    void ClickIntoBox() { MouseClick(Form3->Edit1, 12, 10); }
    void TypeNumber(const std::string& text)
    {
        ClickIntoBox();
        Type(Form3->Edit1, text);
    }
    void RunTwin() { HoverClick(Form3, RunBase.x(), RunBase.y()); }
    void ExitTwin() { HoverClick(Form3, ExitBase.x(), ExitBase.y()); }

    // Runs f inside the program's message loop. The loop ends by itself when
    // f asked the program to end; otherwise it is ended here.
    void InMessageLoop(std::function<void()> f)
    {
        Queue([f = std::move(f)] {
            f();
            if (!Application->Terminated()) QCoreApplication::exit(1);
        });
        Application->Run();
    }

private:
    char separator_ = '.';
};

TEST_F(TaskBook, OpensModallyBesideTheMainWindowWhereverItIs)
{
    Start();
    struct {
        int left, top; // where the main window is moved first; -1 leaves it
    } places[] = {{-1, -1}, {120, 70}, {610, 340}};
    for (const auto& p : places) {
        if (p.left >= 0) {
            Form1->SetLeft(p.left);
            Form1->SetTop(p.top);
        }
        SCOPED_TRACE(testing::Message() << "main window at " << Form1->Left() << "," << Form1->Top());
        bool opened = false;
        WhileModal(Form3, [&] {
            opened = true;
            EXPECT_TRUE(W(Form3)->isVisible());
            EXPECT_EQ(Form3->Top(), Form1->Top() + 60);
            EXPECT_EQ(Form3->Left(), Form1->Left() + 340);
        });
        OpenTaskBook();
        EXPECT_TRUE(opened);
        EXPECT_FALSE(Form3->Visible());
        EXPECT_FALSE(W(Form3)->isVisible());
    }
}

TEST_F(TaskBook, WindowAndControlsAreAsDesigned)
{
    EXPECT_EQ(Form3->Caption(), "Задачник");
    EXPECT_EQ(Form3->ClientWidth(), 203);
    EXPECT_EQ(Form3->ClientHeight(), 107);
    EXPECT_EQ(Form3->BorderStyle(), TBorderStyle::bsToolWindow);
    EXPECT_EQ(Form3->BorderIcons(), (TBorderIcons{false, false, false}));
    EXPECT_FALSE(Form3->Visible());

    struct {
        const TControl* control;
        int left, top, width, height; // width -1: sized to its caption
        bool visible, tabStop;
    } const table[] = {
        {Form3->Label3, 8, 40, -1, 16, true, false},
        {Form3->BitBtn3, 8, 72, 81, 30, true, false},
        {Form3->BitBtn4, 8, 72, 81, 30, false, false},
        {Form3->Edit1, 8, 17, 121, 21, true, false},
        {Form3->BitBtn5, 152, 16, 38, 30, true, true},
        {Form3->BitBtn6, 152, 16, 38, 30, false, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.control->Name());
        EXPECT_EQ(row.control->Parent(), Form3);
        EXPECT_EQ(row.control->Left(), row.left);
        EXPECT_EQ(row.control->Top(), row.top);
        if (row.width >= 0) EXPECT_EQ(row.control->Width(), row.width);
        else EXPECT_GT(row.control->Width(), 0);
        EXPECT_EQ(row.control->Height(), row.height);
        EXPECT_EQ(row.control->Visible(), row.visible);
        EXPECT_EQ(row.control->TabStop(), row.tabStop);
    }
    EXPECT_EQ(Form3->Label3->Caption(), "Номер действия");
    EXPECT_EQ(Form3->Label3->Font(), (TFont{"MS Sans Serif", 13, true, clMaroon}));
    EXPECT_EQ(Form3->Edit1->Text(), "");
    // Each twin is stacked above its base.
    const auto& order = Form3->Controls();
    auto at = [&](const TControl* c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
    EXPECT_GT(at(Form3->BitBtn4), at(Form3->BitBtn3));
    EXPECT_GT(at(Form3->BitBtn6), at(Form3->BitBtn5));
}

// What one run of the twin does, from a common starting point: cells "a" to
// "f", cell 3 current, "x" in the editor, the modes as given, "быстрое
// занесение" chosen on the settings window.
struct TActionCase {
    const char* typed;
    const char* modesBefore; // AutoAccept, AutoView, FastCopy
    bool playingBefore;      // settings Timer2 and main Timer4 running
    // After the run: cells 1 to 6 ('-' empty), current cell, modes, editor.
    const char* cells;
    int current;
    const char* modes;
    const char* editor;
    bool controllerOn; // settings Timer2
    bool stepperOn;    // main Timer4
    bool staysOpen;
    bool endsProgram;
};

void PrintTo(const TActionCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

// A '.' in the typed text stands for the regional decimal separator.
const TActionCase ActionCases[] = {
    // typed    before play   cells     cur modes  editor ctrl   step   open   ends
    {"",        "111", false, "abcdef", 3, "111", "x", false, false, true,  false},
    {"21",      "111", false, "abcdef", 3, "111", "x", false, false, false, false},
    {"60",      "111", false, "abcdef", 3, "111", "x", false, false, false, true},
    {"44",      "111", false, "abcdef", 3, "000", "x", false, false, true,  false},
    {"351",     "111", false, "abcdef", 3, "111", "x", true,  false, true,  false},
    {"352",     "111", true,  "abcdef", 3, "111", "x", false, false, true,  false},
    {"30",      "111", false, "abcdef", 3, "111", "c", false, false, true,  false},
    {"10",      "111", false, "abxdef", 4, "111", "d", false, false, true,  false},
    {"20",      "111", false, "abxdef", 2, "111", "b", false, false, true,  false},
    {"40",      "111", false, "abxdef", 3, "111", "",  false, false, true,  false},
    {"15",      "100", false, "abcdef", 3, "011", "x", false, false, true,  false},
    {"0",       "111", false, "abcdef", 3, "111", "x", false, false, true,  false},
    {"10.5",    "111", false, "abcdef", 3, "111", "x", false, false, true,  false},
    {"+21",     "111", false, "abcdef", 3, "111", "x", false, false, false, false},
    {" 21 ",    "111", false, "abcdef", 3, "111", "x", false, false, false, false},
    {"21.0",    "111", false, "abcdef", 3, "111", "x", false, false, false, false},
    {"2.1e1",   "111", false, "abcdef", 3, "111", "x", false, false, false, false},
    {"-21",     "111", false, "abcdef", 3, "111", "x", false, false, true,  false},
    {"7",       "111", false, "abcdef", 3, "111", "x", false, false, true,  false},
};

class TaskBookAction : public TaskBook, public testing::WithParamInterface<TActionCase> {};

std::string Localised(const char* typed)
{
    std::string s = typed;
    for (char& ch : s)
        if (ch == '.') ch = vcl::DecimalSeparator();
    return s;
}

TEST_P(TaskBookAction, RunsTheNumberTypedAndResetsTheBox)
{
    const TActionCase& c = GetParam();
    ShownErrors errors; // the halfway texts of "-21" and the like do not convert
    const std::string typed = Localised(c.typed);
    Start();
    const char* letters[] = {"a", "b", "c", "d", "e", "f"};
    for (int k = 1; k <= 6; ++k) Cells.CellText[k] = letters[k - 1];
    Cells.CurrentCell = 3;
    Form1->RichEdit1->SetText("x");
    Cells.AutoAccept = c.modesBefore[0] - '0';
    Cells.AutoView = c.modesBefore[1] - '0';
    Cells.FastCopy = c.modesBefore[2] - '0';
    Form2->Timer2->SetEnabled(c.playingBefore);
    Form1->Timer4->SetEnabled(c.playingBefore);
    Form2->RadioButton1->SetChecked(true);

    bool staysOpen = false;
    auto inTaskBook = [&] {
        TypeNumber(typed);
        ASSERT_EQ(Form3->Edit1->Text(), typed);
        RunTwin();
        staysOpen = ModalOpen(Form3);
        EXPECT_EQ(Application->Terminated(), c.endsProgram);
        // Reset inside the handler: a closing task book is still on screen here.
        EXPECT_TRUE(W(Form3)->isVisible());
        EXPECT_EQ(Form3->Edit1->Text(), "0");
        EXPECT_EQ(ActionNumber, 0);
        // No confirmation on the way.
        EXPECT_FALSE(Form5->Visible());
        EXPECT_EQ(QApplication::activeModalWidget(), W(Form3));
    };
    bool openerReturned = false;
    InMessageLoop([&] {
        WhileModal(Form3, inTaskBook);
        OpenTaskBook();
        openerReturned = true;
        // The task book is gone before the program ends.
        EXPECT_FALSE(W(Form3)->isVisible());
        EXPECT_TRUE(W(Form1)->isVisible());
    });
    EXPECT_TRUE(openerReturned);
    EXPECT_EQ(Application->Terminated(), c.endsProgram);

    EXPECT_EQ(staysOpen, c.staysOpen);
    EXPECT_EQ(Form3->Edit1->Text(), "0");
    EXPECT_EQ(ActionNumber, 0);
    const TKeeper now = Keeper();
    EXPECT_EQ(CellLetters(now.Cells), c.cells);
    EXPECT_EQ(now.Current, c.current);
    EXPECT_EQ(ModeDigits(now.Flags), c.modes);
    EXPECT_EQ(now.Editor, c.editor);
    EXPECT_EQ(Form2->Timer2->Enabled(), c.controllerOn);
    EXPECT_EQ(Form1->Timer4->Enabled(), c.stepperOn);
    EXPECT_FALSE(Form1->Timer5->Enabled());
    EXPECT_EQ(PendingStart + PendingStop + PendingClearAll, 0);
    // The mode choice on the settings window stays where the user left it.
    EXPECT_TRUE(Form2->RadioButton1->Checked());
    EXPECT_FALSE(Form2->RadioButton2->Checked());
    EXPECT_FALSE(Form2->RadioButton3->Checked());
    EXPECT_FALSE(Form2->RadioButton4->Checked());
}

INSTANTIATE_TEST_SUITE_P(Numbers, TaskBookAction, testing::ValuesIn(ActionCases));

std::string NotAFloat(const std::string& text) { return "'" + text + "' is not a valid floating point value."; }

TEST_F(TaskBook, EveryUnconvertibleChangeIsShownAndKeepsTheLastNumber)
{
    ShownErrors errors;
    Start();
    struct {
        const char* typed; // or else the key
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;  // in the box afterwards
        const char* shown; // the message shown by this change, if any
        double number;
    } const steps[] = {
        {"2", 0, {}, "2", nullptr, 2},
        {"x", 0, {}, "2x", "2x", 2},
        {"y", 0, {}, "2xy", "2xy", 2},
        {"", Qt::Key_Backspace, {}, "2x", "2x", 2},
        {"", Qt::Key_Backspace, {}, "2", nullptr, 2},
        {"1", 0, {}, "21", nullptr, 21},
        {"", Qt::Key_A, Qt::ControlModifier, "21", nullptr, 21},
        {"", Qt::Key_Delete, {}, "", "", 21},
    };
    WhileModal(Form3, [&] {
        ClickIntoBox();
        for (const auto& step : steps) {
            SCOPED_TRACE(testing::Message() << "then the box holds '" << step.text << "'");
            errors.texts.clear();
            if (step.key) Key(Form3->Edit1, step.key, step.mods);
            else Type(Form3->Edit1, step.typed);
            EXPECT_EQ(Form3->Edit1->Text(), step.text);
            if (step.shown) EXPECT_EQ(errors.texts, std::vector<std::string>{NotAFloat(step.shown)});
            else EXPECT_TRUE(errors.texts.empty());
            EXPECT_EQ(ActionNumber, step.number);
            EXPECT_TRUE(ModalOpen(Form3));
        }
        // The number kept from before the failing changes is the one that runs.
        errors.texts.clear();
        RunTwin();
        EXPECT_FALSE(ModalOpen(Form3));
        EXPECT_EQ(Form3->Edit1->Text(), "0");
        EXPECT_TRUE(errors.texts.empty());
    });
    OpenTaskBook();
    EXPECT_FALSE(W(Form3)->isVisible());
}

TEST_F(TaskBook, ConversionErrorComesInTheApplicationsMessageBox)
{
    Start();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    int boxes = 0;
    WhileModal(Form3, [&] {
        ClickIntoBox();
        Queue([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            ++boxes;
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        Type(Form3->Edit1, "q");
        // The box has been answered; the task book goes on.
        EXPECT_EQ(QApplication::activeModalWidget(), W(Form3));
        EXPECT_EQ(Form3->Edit1->Text(), "q");
        EXPECT_EQ(ActionNumber, 0);
    });
    OpenTaskBook();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(title.toStdString(), "zelmora");
    EXPECT_EQ(text.toStdString(), NotAFloat("q"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

TEST_F(TaskBook, TheRegionalDecimalSeparatorDecides)
{
    ShownErrors errors;
    Start();
    struct {
        char separator;
        const char* typed;
        bool converts;
    } const cases[] = {
        {',', "10.5", false},
        {',', "10,5", true},
        {'.', "10,5", false},
        {'.', "10.5", true},
    };
    WhileModal(Form3, [&] {
        ClickIntoBox();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.typed << " with '" << c.separator << "'");
            vcl::SetDecimalSeparator(c.separator);
            Key(Form3->Edit1, Qt::Key_A, Qt::ControlModifier);
            errors.texts.clear();
            Type(Form3->Edit1, c.typed);
            EXPECT_EQ(Form3->Edit1->Text(), c.typed);
            if (c.converts) {
                EXPECT_TRUE(errors.texts.empty());
                EXPECT_EQ(ActionNumber, 10.5);
            } else {
                ASSERT_FALSE(errors.texts.empty());
                EXPECT_EQ(errors.texts.back(), NotAFloat(c.typed));
                EXPECT_EQ(ActionNumber, 10);
            }
        }
    });
    OpenTaskBook();
}

TEST_F(TaskBook, NumberAndTwinsCarryOverToTheNextOpening)
{
    ShownErrors errors;
    Start();
    WhileModal(Form3, [&] {
        MouseMove(Form3, RunBase.x(), RunBase.y());
        TypeNumber("10");
        ExitTwin();
        EXPECT_FALSE(ModalOpen(Form3));
    });
    OpenTaskBook();
    EXPECT_EQ(Cells.CurrentCell, 1);

    WhileModal(Form3, [&] {
        EXPECT_EQ(Form3->Edit1->Text(), "10");
        EXPECT_TRUE(Form3->BitBtn4->Visible());
        EXPECT_TRUE(Form3->BitBtn6->Visible());
        EXPECT_TRUE(W(Form3->BitBtn6)->isVisible());
        // The run twin is still up: a click without hovering runs the kept number.
        MouseClick(Form3->BitBtn6, 19, 15);
        EXPECT_EQ(Cells.CurrentCell, 2);
        EXPECT_EQ(Form3->Edit1->Text(), "0");
        MouseMove(Form3, Bare.x(), Bare.y());
    });
    OpenTaskBook();

    WhileModal(Form3, [&] {
        EXPECT_FALSE(Form3->BitBtn4->Visible());
        EXPECT_FALSE(Form3->BitBtn6->Visible());
        EXPECT_EQ(Form3->Edit1->Text(), "0");
    });
    OpenTaskBook();
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(TaskBook, EachBaseShowsItsTwinAndTheBareWindowHidesBoth)
{
    Start();
    struct {
        const char* where;
        QPoint at;
        bool exitTwin, runTwin;
    } const moves[] = {
        {"run base", RunBase, false, true},
        {"exit base", ExitBase, true, true},
        {"number box", InBox, true, true},
        {"label", QPoint(20, 48), true, true},
        {"bare window", Bare, false, false},
        {"exit base", ExitBase, true, false},
        {"run base", RunBase, true, true},
        {"bare window", Bare, false, false},
    };
    WhileModal(Form3, [&] {
        for (const auto& m : moves) {
            SCOPED_TRACE(m.where);
            MouseMove(Form3, m.at.x(), m.at.y());
            EXPECT_EQ(Form3->BitBtn4->Visible(), m.exitTwin);
            EXPECT_EQ(Form3->BitBtn6->Visible(), m.runTwin);
            EXPECT_EQ(W(Form3->BitBtn4)->isVisible(), m.exitTwin);
            EXPECT_EQ(W(Form3->BitBtn6)->isVisible(), m.runTwin);
        }
    });
    OpenTaskBook();
}

TEST_F(TaskBook, EnterAndEscInTheBoxRunNothing)
{
    ShownErrors errors;
    Start();
    WhileModal(Form3, [&] {
        ClickIntoBox();
        for (const char* number : {"10", "21"}) {
            Key(Form3->Edit1, Qt::Key_A, Qt::ControlModifier);
            Type(Form3->Edit1, number);
            for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                SCOPED_TRACE(testing::Message() << number << ", key " << std::hex << key);
                Key(Form3->Edit1, key);
                EXPECT_TRUE(ModalOpen(Form3));
                EXPECT_EQ(Form3->Edit1->Text(), number);
                EXPECT_EQ(ActionNumber, std::stod(number));
                EXPECT_EQ(Cells.CurrentCell, 1);
            }
        }
    });
    OpenTaskBook();
    EXPECT_TRUE(errors.texts.empty());
}

// The task book's own keyboard focus: the control that holds it, the window
// itself, or nothing of the task book.
const TControl* FocusedInTaskBook()
{
    QWidget* f = QApplication::focusWidget();
    return f && f->window() == W(Form3) ? vcl::qt::ControlOf(f) : nullptr;
}

TEST_F(TaskBook, NoControlHoldsTheFocusAtFirstAndAClickOnATwinLeavesItOnTheFace)
{
    ShownErrors errors;
    Start();
    WhileModal(Form3, [&] {
        EXPECT_EQ(FocusedInTaskBook(), Form3);
        // Neither Space nor Enter finds a button to click.
        Key(Form3, Qt::Key_Space);
        Key(Form3, Qt::Key_Return);
        EXPECT_TRUE(ModalOpen(Form3));
        EXPECT_EQ(Form3->Edit1->Text(), "");

        // A click on the run twin leaves the focus on the run face under it,
        // which screen readers are offered; it stays there when the twin
        // hides, and a space on it runs the action.
        RunTwin();
        EXPECT_EQ(Form3->Edit1->Text(), "0");
        EXPECT_EQ(FocusedInTaskBook(), Form3->BitBtn5);
        MouseMove(Form3, Bare.x(), Bare.y());
        EXPECT_FALSE(Form3->BitBtn6->Visible());
        EXPECT_EQ(FocusedInTaskBook(), Form3->BitBtn5);
        Form3->Edit1->SetText("21");
        Key(Form3, Qt::Key_Space);
        EXPECT_FALSE(ModalOpen(Form3));
    });
    OpenTaskBook();

    // The focus comes back to the run face; the exit twin's click leaves it
    // on the exit face.
    WhileModal(Form3, [&] {
        EXPECT_EQ(FocusedInTaskBook(), Form3->BitBtn5);
        ExitTwin();
    });
    OpenTaskBook();
    WhileModal(Form3, [&] {
        EXPECT_EQ(FocusedInTaskBook(), Form3->BitBtn3);
        MouseMove(Form3, Bare.x(), Bare.y());
        EXPECT_EQ(FocusedInTaskBook(), Form3->BitBtn3);
    });
    OpenTaskBook();
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(TaskBook, TheNumberBoxHasTheEditMenuInTheUsersLanguage)
{
    struct Russian {
        Russian() { vcl::qt::TranslateQt(QLocale(QStringLiteral("ru_RU"))); }
        ~Russian() { vcl::qt::TranslateQt(QLocale::system()); }
    } russian;
    ShownErrors errors;
    Start();
    WhileModal(Form3, [&] {
        TypeNumber("21");
        SystemClick(Form3, InBox.x(), InBox.y(), Qt::RightButton);
        EXPECT_EQ(TakeOpenMenu(), (std::vector<std::string>{"Отменить действие", "Вырезать", "Копировать", "Вставить",
                                                            "Удалить", "Выделить всё"}));
        EXPECT_TRUE(ModalOpen(Form3));
        EXPECT_EQ(Form3->Edit1->Text(), "21");
        EXPECT_EQ(ActionNumber, 21);
    });
    OpenTaskBook();
    EXPECT_TRUE(errors.texts.empty());
}

} // namespace
} // namespace testing_support
