// zelmora's main window through its real widgets on the manual clock: the
// start state and layout, the hover twins, the status display, the command
// faces as a person uses them, and the hidden command set.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "KeeperFixture.h"
#include "KeeperState.h"
#include "TextInput.h"
#include "WindowSystem.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using namespace testing_support;

// One period of the 1 ms timers, which tick at the platform's minimum.
constexpr int Tick = vcl::MinTimerInterval;

// What a person can see of the program, and the store behind it.
struct TSeen : TKeeper {
    bool SettingsShown = false;
    bool Terminated = false;
    bool operator==(const TSeen&) const = default;
};

void PrintTo(const TSeen& s, std::ostream* os)
{
    PrintTo(static_cast<const TKeeper&>(s), os);
    *os << ", settings " << (s.SettingsShown ? "shown" : "hidden") << (s.Terminated ? ", terminated" : "");
}

TSeen Seen() { return {Keeper(), Form2->Visible(), Application->Terminated()}; }

// Megabyte texts are compared without printing them.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want)
{
    if (got == want) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return ::testing::AssertionFailure() << got.size() << " bytes instead of " << want.size()
                                         << ", first difference at byte " << at;
}

class MainWindowTest : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        Start();
    }

    static void MoveOnto(const TControl* c) { MouseMove(Form1, CentreInWindow(c).x(), CentreInWindow(c).y()); }
    // Pointer onto the face, click where it rests: as a person does.
    static void Press(const TControl* c) { HoverClick(Form1, CentreInWindow(c).x(), CentreInWindow(c).y()); }

    static std::vector<TBitBtn*> Twins()
    {
        return {Form1->BitBtn5, Form1->BitBtn6, Form1->BitBtn12, Form1->BitBtn4, Form1->BitBtn8, Form1->BitBtn10};
    }
    static std::vector<std::string> ShownTwins()
    {
        std::vector<std::string> shown;
        for (TBitBtn* t : Twins())
            if (t->Visible()) shown.push_back(t->Name());
        return shown;
    }
    // The control that the window system finds under a point of the client area.
    static TControl* Under(QPoint p)
    {
        QWidget* w = W(Form1)->childAt(p);
        return w ? vcl::qt::ControlOf(w) : Form1;
    }

    static void FillCells()
    {
        for (int k = 1; k <= 6; ++k) Cells.CellText[k] = "c" + std::to_string(k);
    }
};

// Start ---------------------------------------------------------------------------

TEST_F(MainWindowTest, StartsWithAnEmptyFocusedEditorOnCellOne)
{
    EXPECT_TRUE(Form1->Visible());
    EXPECT_TRUE(W(Form1)->isVisible());
    for (TForm* f : std::initializer_list<TForm*>{Form2, Form3, Form4, Form5}) {
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->Visible()) << f->Name();
        EXPECT_FALSE(W(f)->isVisible()) << f->Name();
    }
    EXPECT_EQ(Form1->Caption(), "Zelmora");
    EXPECT_EQ(Form1->Left(), 397);
    EXPECT_EQ(Form1->Top(), 309);
    EXPECT_EQ(Form1->ClientWidth(), 490);
    EXPECT_EQ(Form1->ClientHeight(), 213);

    EXPECT_EQ(Form1->RichEdit1->Text(), "");
    EXPECT_TRUE(Form1->RichEdit1->Focused());
    TSeen start;
    start.Current = 1;
    start.Flags.AutoView = 1;
    EXPECT_EQ(Seen(), start);
    EXPECT_EQ(Cells.Viewing, 0);
    EXPECT_EQ(Form1->Label1->Caption(), "Яйчейка номер");
    EXPECT_EQ(ShownTwins(), std::vector<std::string>{});

    // The number comes with the first tick of the fast timer; the status
    // word stays blank until the slow one first ticks.
    Advance(Tick);
    EXPECT_EQ(Form1->RichEdit2->Text(), "1");
    EXPECT_EQ(Form1->Label2->Caption(), "");
    Advance(90 - Tick);
    EXPECT_EQ(Form1->Label2->Caption(), "");
    Advance(10);
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");
}

TEST_F(MainWindowTest, ControlsSitWhereDesigned)
{
    struct TRow {
        TControl* Control;
        TWinControl* Parent;
        int Left, Top, Width, Height; // Width -1: sized to its caption
        bool Visible;
        std::optional<bool> TabStop;
        std::optional<std::string> Caption;
    };
    TForm1* f = Form1;
    TGroupBox* g = f->GroupBox1;
    const std::vector<TRow> rows = {
        {f->Bevel1, f, 444, 144, 41, 33, true, false, std::nullopt},
        {f->Label1, f, 304, 144, 130, 20, true, false, "Яйчейка номер"},
        {f->Label2, f, 304, 168, -1, 20, true, false, ""},
        {f->Bevel2, f, 376, 2, 105, 137, true, false, std::nullopt},
        {f->RichEdit1, f, 8, 8, 361, 129, true, true, std::nullopt},
        {f->BitBtn1, f, 8, 176, 81, 30, true, false, ""},
        {f->BitBtn2, f, 8, 144, 81, 30, true, false, ""},
        {f->BitBtn3, f, 92, 144, 81, 30, true, false, ""},
        {f->BitBtn4, f, 9, 177, 81, 30, false, false, ""},
        {f->BitBtn5, f, 9, 145, 81, 30, false, false, ""},
        {f->BitBtn6, f, 93, 145, 81, 30, false, false, ""},
        {f->BitBtn7, f, 92, 176, 81, 30, true, false, ""},
        {f->BitBtn8, f, 93, 177, 81, 30, false, false, ""},
        {f->BitBtn9, f, 176, 176, 81, 30, true, false, ""},
        {f->BitBtn10, f, 177, 177, 81, 30, false, false, ""},
        {f->BitBtn11, f, 176, 144, 81, 30, true, true, ""},
        {f->BitBtn12, f, 177, 145, 81, 30, false, true, ""},
        {f->RichEdit2, f, 452, 151, 25, 19, true, true, std::nullopt},
        {f->Button1, f, 520, 170, 16, 16, false, std::nullopt, "Button1"},
        {f->Button2, f, 520, 170, 16, 16, false, std::nullopt, "Button2"},
        {f->Button3, f, 520, 170, 16, 16, false, std::nullopt, "Button3"},
        {f->Button4, f, 520, 170, 16, 16, false, std::nullopt, "Button4"},
        {f->Button5, f, 520, 170, 16, 16, false, std::nullopt, "Button5"},
        {g, f, 384, 3, 92, 131, true, false, ""},
        {f->Button6, g, 14, 16, 64, 25, true, true, ""},
        {f->Button7, g, 14, 43, 64, 25, true, true, ""},
        {f->Button8, g, 14, 70, 30, 25, true, true, ""},
        {f->Button9, g, 48, 70, 30, 25, true, true, ""},
        {f->Button10, g, 14, 96, 64, 25, true, true, ""},
    };
    std::vector<TControl*> onForm, inGroup;
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Control->Name());
        EXPECT_EQ(r.Control->Parent(), r.Parent);
        EXPECT_EQ(r.Control->Left(), r.Left);
        EXPECT_EQ(r.Control->Top(), r.Top);
        if (r.Width >= 0) {
            EXPECT_EQ(r.Control->Width(), r.Width);
        }
        EXPECT_EQ(r.Control->Height(), r.Height);
        EXPECT_EQ(r.Control->Visible(), r.Visible);
        if (r.TabStop) {
            EXPECT_EQ(r.Control->TabStop(), *r.TabStop);
        }
        if (r.Caption) {
            EXPECT_EQ(r.Control->Caption(), *r.Caption);
        }
        (r.Parent == f ? onForm : inGroup).push_back(r.Control);
    }
    // The hidden command buttons lie beyond the client area's right edge.
    for (TControl* b : {f->Button1, f->Button2, f->Button3, f->Button4, f->Button5})
        EXPECT_GE(b->Left(), f->ClientWidth()) << b->Name();
    // Creation order is stacking order: each twin lies above its base.
    EXPECT_EQ(f->Controls(), onForm);
    EXPECT_EQ(g->Controls(), inGroup);
}

TEST_F(MainWindowTest, TabKeyWalksTheTabStopsFromTheEditor)
{
    TypeText(Form1->RichEdit1, "текст");
    // The faces a keyboard user needs come after the designed tab stops.
    const std::vector<TControl*> order = {Form1->BitBtn11, Form1->RichEdit2, Form1->Button6, Form1->Button7,
                                          Form1->Button8,  Form1->Button9,   Form1->Button10, Form1->BitBtn2,
                                          Form1->BitBtn3,  Form1->BitBtn1,   Form1->BitBtn7,  Form1->BitBtn9,
                                          Form1->RichEdit1};
    for (TControl* next : order) {
        Key(Form1, Qt::Key_Tab);
        EXPECT_TRUE(next->Focused()) << next->Name();
    }
    EXPECT_EQ(Form1->RichEdit1->Text(), "текст");
}

// Hover twins -----------------------------------------------------------------------

struct TFace {
    const char* Name;
    TBitBtn* TForm1::*Base;
    TBitBtn* TForm1::*Twin;
    // What a click on the twin changes, from the state the test prepares.
    void (*Effect)(TSeen&);
};

const TFace Faces[] = {
    {"Next", &TForm1::BitBtn2, &TForm1::BitBtn5, [](TSeen& s) { s.Current = 2; s.Editor = ""; }},
    {"View", &TForm1::BitBtn3, &TForm1::BitBtn6, [](TSeen& s) { s.Editor = "один"; }},
    {"Options", &TForm1::BitBtn11, &TForm1::BitBtn12, [](TSeen& s) { s.SettingsShown = true; }},
    {"Previous", &TForm1::BitBtn1, &TForm1::BitBtn4, [](TSeen& s) { s.Current = 6; s.Editor = ""; }},
    {"Accept", &TForm1::BitBtn7, &TForm1::BitBtn8, [](TSeen& s) { s.Cells[1] = "черновик"; s.Editor = ""; }},
    {"Exit", &TForm1::BitBtn9, &TForm1::BitBtn10, [](TSeen& s) { s.Terminated = true; }},
};

void PrintTo(const TFace& f, std::ostream* os) { *os << f.Name; }

class MainWindowFaceTest : public MainWindowTest, public ::testing::WithParamInterface<TFace> {
protected:
    TBitBtn* Base() const { return Form1->*GetParam().Base; }
    TBitBtn* Twin() const { return Form1->*GetParam().Twin; }
};

TEST_P(MainWindowFaceTest, MoveOverBaseShowsItsTwinAndHidesTheOthers)
{
    for (TBitBtn* t : Twins()) t->SetVisible(t != Twin());
    MoveOnto(Base());
    EXPECT_EQ(ShownTwins(), std::vector<std::string>{Twin()->Name()});
    // The twin, now under the pointer, has no move handler of its own.
    MoveOnto(Base());
    EXPECT_EQ(Under(CentreInWindow(Base())), Twin());
    EXPECT_EQ(ShownTwins(), std::vector<std::string>{Twin()->Name()});
}

TEST_P(MainWindowFaceTest, EdgeStripOfBaseDoesNothingAndOnePixelInRunsTheTwin)
{
    Cells.CellText[1] = "один";
    Form1->RichEdit1->SetText("черновик");
    MoveOnto(Base());
    const TSeen before = Seen();
    const int l = Base()->Left(), t = Base()->Top();

    for (QPoint edge : {QPoint(l, t + 6), QPoint(l + 12, t)}) {
        SCOPED_TRACE(testing::Message() << "edge " << edge.x() << "," << edge.y());
        EXPECT_EQ(Under(edge), Base());
        HoverClick(Form1, edge.x(), edge.y());
        EXPECT_EQ(Seen(), before);
        EXPECT_EQ(ShownTwins(), std::vector<std::string>{Twin()->Name()});
    }

    EXPECT_EQ(Under(QPoint(l + 1, t + 6)), Twin());
    HoverClick(Form1, l + 1, t + 6);
    TSeen after = before;
    GetParam().Effect(after);
    EXPECT_EQ(Seen(), after);
}

INSTANTIATE_TEST_SUITE_P(Faces, MainWindowFaceTest, ::testing::ValuesIn(Faces),
                         [](const ::testing::TestParamInfo<TFace>& i) { return std::string(i.param.Name); });

TEST_F(MainWindowTest, PointerFromFaceToFaceAndOntoTheBareWindow)
{
    MoveOnto(Form1->BitBtn2);
    EXPECT_EQ(ShownTwins(), std::vector<std::string>{"BitBtn5"});
    MoveOnto(Form1->BitBtn3);
    EXPECT_EQ(ShownTwins(), std::vector<std::string>{"BitBtn6"});
    // Leaving the window from the twin leaves it shown.
    for (QWidget* left : {W(Form1->BitBtn6), W(Form1)}) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(left, &leave);
    }
    EXPECT_EQ(ShownTwins(), std::vector<std::string>{"BitBtn6"});

    for (QPoint bare : {QPoint(280, 190), QPoint(372, 60), QPoint(2, 2)}) {
        SCOPED_TRACE(testing::Message() << "bare " << bare.x() << "," << bare.y());
        MoveOnto(Form1->BitBtn3);
        ASSERT_EQ(Under(bare), Form1);
        MouseMove(Form1, bare.x(), bare.y());
        EXPECT_EQ(ShownTwins(), std::vector<std::string>{});
    }
}

TEST_F(MainWindowTest, MovesOverOtherControlsLeaveTheTwins)
{
    Advance(100); // Label2 gets its caption, and with it a size
    TForm1* f = Form1;
    const struct {
        TControl* Control;
        QPoint At;
    } rows[] = {
        {f->Label1, {310, 150}},   {f->Label2, {306, 172}},   {f->Bevel1, {446, 146}},
        {f->Bevel2, {378, 100}},   {f->RichEdit1, {100, 50}}, {f->RichEdit2, {460, 158}},
        {f->GroupBox1, {388, 8}},  {f->Button6, {410, 28}},   {f->Button9, {445, 85}},
        {f->Button10, {420, 110}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Control->Name());
        MoveOnto(f->BitBtn3);
        ASSERT_EQ(Under(r.At), r.Control);
        MouseMove(f, r.At.x(), r.At.y());
        EXPECT_EQ(ShownTwins(), std::vector<std::string>{"BitBtn6"});
    }
}

TEST_F(MainWindowTest, ARightClickOpensNoMenuAnywhere)
{
    Form1->RichEdit1->SetText("черновик");
    Advance(Tick);
    const TSeen before = Seen();
    TForm1* f = Form1;
    const struct {
        const char* where;
        QPoint at;
    } points[] = {
        {"the editor", CentreInWindow(f->RichEdit1)},
        {"the cell-number box", CentreInWindow(f->RichEdit2)},
        {"the bare window", {280, 190}},
        {"a face", CentreInWindow(f->BitBtn7)},
        {"the command group", {388, 8}},
        {"a blank button", CentreInWindow(f->Button10)},
        {"the status label", {310, 150}},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.where);
        SystemClick(Form1, p.at.x(), p.at.y(), Qt::RightButton);
        EXPECT_EQ(TakeOpenMenu(), std::vector<std::string>{});
        EXPECT_EQ(Seen(), before);
        EXPECT_EQ(Form1->RichEdit2->Text(), "1");
    }
}

// Status display --------------------------------------------------------------------

TEST_F(MainWindowTest, StatusWordFollowsTheCurrentCellOnTheTimers)
{
    std::vector<std::string> written;
    Form1->Label2->OnChange = [&](TObject*) { written.push_back(Form1->Label2->Caption()); };
    Advance(100); // t = 100 ms: the slow timer's first tick
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");

    TypeText(Form1->RichEdit1, "Текст");
    Press(Form1->BitBtn7);
    ASSERT_EQ(Cells.CellText[1], "Текст");
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");
    Advance(Tick); // t = 110
    EXPECT_EQ(Form1->Label2->Caption(), "заполнена");

    // The slow tick at t = 200 still writes "пуста"; the fast one puts the
    // word back at once.
    written.clear();
    Advance(100); // t = 210
    EXPECT_EQ(written, (std::vector<std::string>{"пуста", "заполнена"}));
    EXPECT_EQ(Form1->Label2->Caption(), "заполнена");

    // Accepting an empty editor empties the cell; the word waits for the
    // slow tick.
    Press(Form1->BitBtn7);
    ASSERT_EQ(Cells.CellText[1], "");
    Advance(80); // t = 290
    EXPECT_EQ(Form1->Label2->Caption(), "заполнена");
    Advance(Tick); // t = 300
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");

    // An empty cell that becomes current reads the same way.
    Cells.CellText[1] = "есть";
    vcl::NoteActivity(); // the store changed behind the class library's back
    Advance(Tick);
    ASSERT_EQ(Form1->Label2->Caption(), "заполнена");
    Press(Form1->BitBtn2);
    ASSERT_EQ(Cells.CurrentCell, 2);
    Advance(90 - Tick); // t = 390
    EXPECT_EQ(Form1->Label2->Caption(), "заполнена");
    Advance(Tick);
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");
    Advance(Tick);
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");
}

TEST_F(MainWindowTest, NumberBoxShowsTheCurrentCellOneTickAfterAChange)
{
    Advance(Tick);
    const QPoint box = CentreInWindow(Form1->RichEdit2);
    HoverClick(Form1, box.x(), box.y());
    Key(Form1->RichEdit2, Qt::Key_A, Qt::ControlModifier);
    TypeText(Form1->RichEdit2, "4");
    EXPECT_EQ(Form1->RichEdit2->Text(), "4");
    Advance(Tick);
    EXPECT_EQ(Form1->RichEdit2->Text(), "1");

    Press(Form1->BitBtn2);
    EXPECT_EQ(Form1->RichEdit2->Text(), "1");
    Advance(Tick);
    EXPECT_EQ(Form1->RichEdit2->Text(), "2");
    Press(Form1->BitBtn1);
    Press(Form1->BitBtn1);
    Advance(Tick);
    EXPECT_EQ(Form1->RichEdit2->Text(), "6");
}

// The command faces -------------------------------------------------------------------

TEST_F(MainWindowTest, TypeAcceptStepAndView)
{
    const std::string text = "Привет, Зельмора! Ёжик в тумане.";
    TypeText(Form1->RichEdit1, text);
    EXPECT_EQ(Form1->RichEdit1->Text(), text);
    Press(Form1->BitBtn7);
    EXPECT_EQ(Cells.CellText[1], text);
    EXPECT_EQ(Form1->RichEdit1->Text(), "");

    // AutoView is on from the start: stepping shows the cell arrived at.
    Cells.CellText[2] = "второй";
    Press(Form1->BitBtn2);
    EXPECT_EQ(Cells.CurrentCell, 2);
    EXPECT_EQ(Form1->RichEdit1->Text(), "второй");

    TypeText(Form1->RichEdit1, " и ещё");
    ASSERT_NE(Form1->RichEdit1->Text(), "второй");
    Press(Form1->BitBtn3);
    EXPECT_EQ(Form1->RichEdit1->Text(), "второй");
    EXPECT_EQ(Cells.CellText[2], "второй");

    Press(Form1->BitBtn1);
    EXPECT_EQ(Cells.CurrentCell, 1);
    EXPECT_EQ(Form1->RichEdit1->Text(), text);
}

TEST_F(MainWindowTest, NextAndPreviousWrapWithTheirModeEffects)
{
    const struct {
        bool Next;
        int From;
        int AutoAccept, AutoView;
        int To;
        const char* Editor; // afterwards; the editor held "draft"
    } rows[] = {
        {true, 6, 0, 0, 1, "draft"}, {true, 6, 1, 0, 1, ""},  {true, 6, 0, 1, 1, "c1"},
        {true, 6, 1, 1, 1, "c1"},    {false, 1, 0, 0, 6, "draft"}, {false, 1, 1, 0, 6, ""},
        {false, 1, 0, 1, 6, "c6"},   {false, 1, 1, 1, 6, "c6"}, {true, 3, 1, 1, 4, "c4"},
        {false, 4, 0, 1, 3, "c3"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.Next ? "Next" : "Previous") << " from " << r.From << ", AutoAccept "
                                        << r.AutoAccept << ", AutoView " << r.AutoView);
        FillCells();
        Cells.CurrentCell = r.From;
        Form1->RichEdit1->SetText("draft");
        (r.AutoAccept ? Form1->N1 : Form1->N3)->Click();
        (r.AutoView ? Form1->N5 : Form1->N6)->Click();
        TSeen want = Seen();

        Press(r.Next ? Form1->BitBtn2 : Form1->BitBtn1);
        want.Current = r.To;
        want.Editor = r.Editor;
        if (r.AutoAccept) want.Cells[r.From] = "draft";
        EXPECT_EQ(Seen(), want);
    }
}

TEST_F(MainWindowTest, ExitFaceEndsTheProgramTheBlankButtonDoesNothing)
{
    FillCells();
    Form1->RichEdit1->SetText("draft");
    const TSeen before = Seen();
    Press(Form1->Button10);
    EXPECT_EQ(Seen(), before);
    for (TForm* other : std::initializer_list<TForm*>{Form2, Form3, Form4, Form5}) EXPECT_FALSE(other->Visible());

    Press(Form1->BitBtn9);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(MainWindowTest, OptionsPutsTheSettingsWindowBesideTheMainWindow)
{
    Press(Form1->BitBtn11);
    EXPECT_TRUE(Form2->Visible());
    EXPECT_EQ(Form2->Top(), Form1->Top() + 60);
    EXPECT_EQ(Form2->Left(), Form1->Left() + 265);

    // Already open and moved away, with the main window moved too.
    Form2->SetLeft(30);
    Form2->SetTop(40);
    Form1->SetLeft(200);
    Form1->SetTop(100);
    Press(Form1->BitBtn11);
    EXPECT_TRUE(Form2->Visible());
    EXPECT_EQ(Form2->Top(), 160);
    EXPECT_EQ(Form2->Left(), 465);
}

// The hidden command set --------------------------------------------------------------

TEST_F(MainWindowTest, HiddenButtonsAndMenuItemsRunTheirOperations)
{
    const struct {
        const char* Name;
        void (*Click)();
        TFlags Before, After;
        const char* Emptied; // cells the click empties
    } rows[] = {
        {"Button1", [] { Form1->Button1->Click(); }, {1, 1, 0}, {0, 1, 1}, ""},
        {"Button2", [] { Form1->Button2->Click(); }, {1, 1, 1}, {1, 1, 0}, ""},
        {"Button3", [] { Form1->Button3->Click(); }, {1, 1, 0}, {1, 1, 0}, "123456"},
        {"Button4", [] { Form1->Button4->Click(); }, {1, 1, 0}, {1, 1, 0}, "3"},
        {"Button5", [] { Form1->Button5->Click(); }, {1, 1, 0}, {1, 1, 0}, "5"},
        {"N1", [] { Form1->N1->Click(); }, {0, 0, 0}, {1, 0, 0}, ""},
        {"N3", [] { Form1->N3->Click(); }, {1, 1, 1}, {0, 1, 1}, ""},
        {"N5", [] { Form1->N5->Click(); }, {0, 0, 0}, {0, 1, 0}, ""},
        {"N6", [] { Form1->N6->Click(); }, {1, 1, 1}, {1, 0, 1}, ""},
    };
    // ClearSelected's mark: the settings window's "5".
    Form2->RadioButton12->SetChecked(true);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Name);
        FillCells();
        Cells.CurrentCell = 3;
        Form1->RichEdit1->SetText("draft");
        Cells.AutoAccept = r.Before.AutoAccept;
        Cells.AutoView = r.Before.AutoView;
        Cells.FastCopy = r.Before.FastCopy;
        TSeen want = Seen();

        r.Click();
        want.Flags = r.After;
        for (const char* k = r.Emptied; *k; ++k) want.Cells[*k - '0'] = "";
        EXPECT_EQ(Seen(), want);
    }
}

// Bad input --------------------------------------------------------------------------

TEST_F(MainWindowTest, PastedMegabytesInAnyScriptSurviveAcceptAndSteps)
{
    const std::string line = "Latin, Кириллица ёЁ, Ελληνικά, עברית, العربية, 中文字符, 日本語かな, 한국어, हिन्दी, "
                             "e\u0301 combining, no\u00a0break, emoji 😀👍🏽👨‍👩‍👧‍👦🇷🇺\ttab\n";
    std::string pasted;
    while (pasted.size() < 2 * 1024 * 1024) pasted += line;

    PasteText(Form1->RichEdit1, pasted);
    ASSERT_TRUE(SameBytes(Form1->RichEdit1->Text(), pasted));

    Press(Form1->BitBtn7);
    EXPECT_TRUE(SameBytes(Cells.CellText[1], pasted));
    EXPECT_EQ(Form1->RichEdit1->Text(), "");
    Press(Form1->BitBtn2);
    EXPECT_EQ(Cells.CurrentCell, 2);
    EXPECT_EQ(Form1->RichEdit1->Text(), "");
    Press(Form1->BitBtn1);
    EXPECT_EQ(Cells.CurrentCell, 1);
    EXPECT_TRUE(SameBytes(Form1->RichEdit1->Text(), pasted));
    EXPECT_TRUE(SameBytes(Cells.CellText[1], pasted));
}

// Bytes the program has taken from the heap and not given back; none where
// the allocator cannot say (a sanitizer keeps its own heap).
std::size_t HeapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
}

// A cell cleared or given a short text, and an editor emptied, keep nothing of
// the long text they held: over a day of pastes the program stays its size.
TEST_F(MainWindowTest, ALongTextLeavesNoMemoryBehindOnceReplaced)
{
    const auto Round = [this](const std::string& longText) {
        PasteText(Form1->RichEdit1, longText);
        Press(Form1->BitBtn7); // cell 1 holds it; the editor is emptied
        PasteText(Form1->RichEdit1, "x");
        Press(Form1->BitBtn7); // cell 1 gets a short text in its place
        Press(Form1->BitBtn1);
        Press(Form1->BitBtn2); // back on cell 1, which the editor shows
        ASSERT_EQ(Cells.CellText[1], "x");
        ASSERT_EQ(Form1->RichEdit1->Text(), "x");
        Form1->RichEdit1->SetText("");
    };
    const auto Lines = [](std::size_t bytes) {
        std::string text;
        while (text.size() < bytes) text += "a line of a long text, pasted\n";
        return text;
    };
    Round(Lines(64 * 1024)); // fills what the toolkit keeps for good
    const std::size_t before = HeapInUse();
    if (before == 0) GTEST_SKIP() << "the allocator does not say what it holds";
    Round(Lines(4 * 1024 * 1024));
    const std::size_t after = HeapInUse();
    EXPECT_LT(after, before + 512 * 1024) << "held " << before << " bytes, then " << after;
}

TEST_F(MainWindowTest, LongPastesWithFastCopyStoreEachAndLeaveTheEditorWorking)
{
    Form1->Button1->Click(); // FastCopy on; AutoView is on from the start
    std::string longText;
    while (longText.size() < 256 * 1024) longText += "Кириллица, a long line pasted whole 中文\n";
    for (int k = 1; k <= 3; ++k) {
        PasteText(Form1->RichEdit1, longText + std::to_string(k));
        EXPECT_TRUE(SameBytes(Cells.CellText[k], longText + std::to_string(k)));
        EXPECT_EQ(Cells.CurrentCell, k + 1);
        EXPECT_EQ(Form1->RichEdit1->Text(), "");
    }
    TypeText(Form1->RichEdit1, "z");
    EXPECT_EQ(Cells.CellText[4], "z");
    EXPECT_EQ(Form1->RichEdit1->Text(), "");
}

// Enter in an empty last line makes Qt change that line's format before it
// breaks the line: two change reports for one key, and FastCopy stored twice.
TEST_F(MainWindowTest, EnterAfterAViewedLineBreakStoresOnceWithFastCopy)
{
    Form1->Button1->Click(); // FastCopy on; AutoView is on from the start
    Key(Form1->RichEdit1, Qt::Key_Return);
    ASSERT_EQ(Cells.CellText[1], "\n");
    ASSERT_EQ(Cells.CurrentCell, 2);
    Press(Form1->BitBtn1); // back to cell 1, which shows its line break
    ASSERT_EQ(Cells.CurrentCell, 1);
    ASSERT_EQ(Form1->RichEdit1->Text(), "\n");

    Key(Form1->RichEdit1, Qt::Key_End, Qt::ControlModifier);
    Key(Form1->RichEdit1, Qt::Key_Return);
    EXPECT_EQ(Cells.CellText[1], "\n\n");
    EXPECT_EQ(Cells.CurrentCell, 2);
    EXPECT_EQ(Cells.CellText[2], "");
    EXPECT_EQ(Form1->RichEdit1->Text(), "");
}

} // namespace
