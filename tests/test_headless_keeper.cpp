// zelmora's windows through the real units on the tests' own back end, with
// no toolkit: the main window's cells, steps, views and modes, the status
// display on the timers, the task book run by action number, the
// confirmation dialog and playback.
#include <cctype>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/KeeperState.h"
#include "HeadlessKeeper.h"

namespace {

using namespace headless;
using testing_support::CellLetters;
using testing_support::Filled;
using testing_support::Keeper;
using testing_support::Load;
using testing_support::ModeDigits;
using testing_support::TFlags;
using testing_support::TKeeper;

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
    testing_support::PrintTo(static_cast<const TKeeper&>(s), os);
    *os << ", settings " << (s.SettingsShown ? "shown" : "hidden") << (s.Terminated ? ", terminated" : "");
}

TSeen Seen() { return {Keeper(), Form2->Visible(), Application->Terminated()}; }

// Megabyte texts are compared without printing them.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want)
{
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return ::testing::AssertionFailure() << got.size() << " bytes instead of " << want.size()
                                         << ", first difference at byte " << at;
}

class MainWindow : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        Start();
    }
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
    static void FillCells()
    {
        for (int k = 1; k <= 6; ++k) Cells.CellText[k] = "c" + std::to_string(k);
    }
};

// Start ---------------------------------------------------------------------------

TEST_F(MainWindow, StartsWithAnEmptyFocusedEditorOnCellOne)
{
    EXPECT_TRUE(PeerOf<FormPeer>(Form1).Shown());
    EXPECT_TRUE(PeerOf<FormPeer>(Form1).Active());
    for (TForm* f : {static_cast<TForm*>(Form2), static_cast<TForm*>(Form3), static_cast<TForm*>(Form4),
                     static_cast<TForm*>(Form5)}) {
        EXPECT_FALSE(f->Visible()) << f->Name();
        EXPECT_FALSE(PeerOf<FormPeer>(f).Shown()) << f->Name();
    }
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Form1->Caption(), "Zelmora");
    EXPECT_EQ(Form1->Left(), 397);
    EXPECT_EQ(Form1->Top(), 309);
    EXPECT_EQ(Form1->ClientWidth(), 490);
    EXPECT_EQ(Form1->ClientHeight(), 213);
    EXPECT_EQ(PeerOf<FormPeer>(Form1).BorderStyle(), TBorderStyle::bsSingle);
    EXPECT_TRUE(PeerOf<FormPeer>(Form1).MainWindow());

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
    EXPECT_EQ(Form1->RichEdit2->Text(), "RichEdit2");
    Advance(Tick);
    EXPECT_EQ(Form1->RichEdit2->Text(), "1");
    EXPECT_EQ(Form1->Label2->Caption(), "");
    Advance(90 - Tick);
    EXPECT_EQ(Form1->Label2->Caption(), "");
    Advance(10);
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");
    EXPECT_EQ(PeerOf<LabelPeer>(Form1->Label2).Shown(), "пуста");
}

TEST_F(MainWindow, TabWalksTheDesignedStopsThenTheFacesAndNeverAHiddenTwin)
{
    ASSERT_TRUE(Type(Form1->RichEdit1, "текст"));
    const std::vector<TControl*> order = {Form1->BitBtn11, Form1->RichEdit2, Form1->Button6, Form1->Button7,
                                          Form1->Button8,  Form1->Button9,   Form1->Button10, Form1->BitBtn2,
                                          Form1->BitBtn3,  Form1->BitBtn1,   Form1->BitBtn7,  Form1->BitBtn9,
                                          Form1->RichEdit1};
    for (int round = 0; round < 2; ++round) {
        // The second time round with every twin shown: they are never a stop.
        if (round == 1)
            for (TBitBtn* t : Twins()) t->SetVisible(true);
        for (TControl* next : order) {
            ASSERT_TRUE(KeyDown(Form1, TKey::Tab));
            EXPECT_EQ(KeyboardFocus(), next) << next->Name();
        }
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

class MainWindowFace : public MainWindow, public ::testing::WithParamInterface<TFace> {
protected:
    TBitBtn* Base() const { return Form1->*GetParam().Base; }
    TBitBtn* Twin() const { return Form1->*GetParam().Twin; }
};

TEST_P(MainWindowFace, AMoveOverTheBaseShowsItsTwinAndHidesTheOthers)
{
    for (TBitBtn* t : Twins()) t->SetVisible(t != Twin());
    ASSERT_TRUE(MouseMove(Base()));
    EXPECT_EQ(ShownTwins(), std::vector<std::string>{Twin()->Name()});
    // The twin, now under the pointer, has no move handler of its own.
    ASSERT_TRUE(MouseMove(Twin()));
    EXPECT_EQ(ShownTwins(), std::vector<std::string>{Twin()->Name()});
    // The bare window hides them all.
    ASSERT_TRUE(MouseMove(Form1, 280, 190));
    EXPECT_EQ(ShownTwins(), std::vector<std::string>{});
}

TEST_P(MainWindowFace, TheTwinRunsTheFaceAndTheBaseAloneDoesNothing)
{
    Cells.CellText[1] = "один";
    Form1->RichEdit1->SetText("черновик");
    const TSeen before = Seen();
    // The base itself has no click handler, and a hidden twin takes no click.
    EXPECT_TRUE(Click(Base()));
    EXPECT_FALSE(Click(Twin()));
    EXPECT_EQ(Seen(), before);

    ASSERT_TRUE(Press(Base()));
    TSeen after = before;
    GetParam().Effect(after);
    EXPECT_EQ(Seen(), after);
    // The focus stays with the face, which stands for its twin.
    EXPECT_EQ(FocusIn(Form1), Base());
}

TEST_P(MainWindowFace, SpaceAndEnterOnTheFaceRunItsTwinOncePerPress)
{
    Cells.CellText[1] = "один";
    Form1->RichEdit1->SetText("черновик");
    for (const bool space : {true, false}) {
        SCOPED_TRACE(space ? "Space" : "Enter");
        if (!space) {
            KeeperTest::TearDown();
            KeeperTest::SetUp();
            Start();
            Cells.CellText[1] = "один";
            Form1->RichEdit1->SetText("черновик");
        }
        const TSeen before = Seen();
        Base()->SetFocus();
        ASSERT_TRUE(space ? Space(Form1) : Enter(Form1));
        TSeen after = before;
        GetParam().Effect(after);
        EXPECT_EQ(Seen(), after);
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, MainWindowFace, ::testing::ValuesIn(Faces),
                         [](const ::testing::TestParamInfo<TFace>& i) { return std::string(i.param.Name); });

// Status display --------------------------------------------------------------------

TEST_F(MainWindow, TheStatusWordFollowsTheCurrentCellOnTheTimersAndNeverShowsEmptyWhileFilled)
{
    std::vector<std::string> written;
    Form1->Label2->OnChange = [&](TObject*) { written.push_back(Form1->Label2->Caption()); };
    const auto& word = PeerOf<LabelPeer>(Form1->Label2);
    Advance(100); // t = 100 ms: the slow timer's first tick
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");

    ASSERT_TRUE(Type(Form1->RichEdit1, "Текст"));
    ASSERT_TRUE(Press(Form1->BitBtn7));
    ASSERT_EQ(Cells.CellText[1], "Текст");
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");
    Advance(Tick); // t = 110
    EXPECT_EQ(Form1->Label2->Caption(), "заполнена");

    // The slow tick at t = 200 still writes "пуста"; the fast one puts the
    // word back in the same wake-up, so the screen never shows it.
    written.clear();
    const int repaints = word.Repaints();
    Advance(100); // t = 210
    EXPECT_EQ(written, (std::vector<std::string>{"пуста", "заполнена"}));
    EXPECT_EQ(Form1->Label2->Caption(), "заполнена");
    EXPECT_EQ(word.Shown(), "заполнена");
    EXPECT_EQ(word.Repaints(), repaints);

    // Accepting an empty editor empties the cell; the word waits for the
    // slow tick.
    ASSERT_TRUE(Press(Form1->BitBtn7));
    ASSERT_EQ(Cells.CellText[1], "");
    Advance(80); // t = 290
    EXPECT_EQ(Form1->Label2->Caption(), "заполнена");
    Advance(Tick); // t = 300
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");
    EXPECT_EQ(word.Shown(), "пуста");

    // An empty cell that becomes current reads the same way.
    Cells.CellText[1] = "есть";
    vcl::NoteActivity(); // the store changed behind the class library's back
    Advance(Tick);
    ASSERT_EQ(Form1->Label2->Caption(), "заполнена");
    ASSERT_TRUE(Press(Form1->BitBtn2));
    ASSERT_EQ(Cells.CurrentCell, 2);
    Advance(90 - Tick); // t = 390
    EXPECT_EQ(Form1->Label2->Caption(), "заполнена");
    Advance(Tick);
    EXPECT_EQ(Form1->Label2->Caption(), "пуста");
}

TEST_F(MainWindow, TheNumberBoxShowsTheCurrentCellOneTickAfterAChangeWhateverIsTypedThere)
{
    Advance(Tick);
    ASSERT_TRUE(SelectAll(Form1->RichEdit2));
    ASSERT_TRUE(Type(Form1->RichEdit2, "4"));
    EXPECT_EQ(Form1->RichEdit2->Text(), "4");
    Advance(Tick);
    EXPECT_EQ(Form1->RichEdit2->Text(), "1");
    EXPECT_EQ(PeerOf(Form1->RichEdit2).Held(), "1");

    ASSERT_TRUE(Press(Form1->BitBtn2));
    EXPECT_EQ(Form1->RichEdit2->Text(), "1");
    Advance(Tick);
    EXPECT_EQ(Form1->RichEdit2->Text(), "2");
    ASSERT_TRUE(Press(Form1->BitBtn1));
    ASSERT_TRUE(Press(Form1->BitBtn1));
    Advance(Tick);
    EXPECT_EQ(Form1->RichEdit2->Text(), "6");
    // Unchanged, the box is written no more: its timer sleeps.
    const int writes = PeerOf(Form1->RichEdit2).TextWrites();
    Advance(100 * Tick);
    EXPECT_EQ(PeerOf(Form1->RichEdit2).TextWrites(), writes);
}

// What the peers are told ---------------------------------------------------------------

// Every control of the window and its peer agree: the control keeps each
// property and tells its peer, which shows exactly that.
void ExpectPeersMirror(TWinControl* parent)
{
    for (TControl* c : parent->Controls()) {
        SCOPED_TRACE(c->Name());
        const Peer& p = PeerOf(c);
        EXPECT_EQ(p.ParentPeer(), parent->Peer());
        EXPECT_EQ(p.Bounds(), (Peer::TBounds{c->Left(), c->Top(), c->Width(), c->Height()}));
        EXPECT_EQ(p.VisibleFlag(), c->Visible());
        EXPECT_EQ(p.EnabledFlag(), c->Enabled());
        EXPECT_TRUE(p.Held() == c->Text()) << "the peer holds \"" << p.Held() << '"';
        EXPECT_EQ(p.Font(), c->Font());
        EXPECT_EQ(p.Color(), c->Color());
        EXPECT_EQ(p.TabStop(), c->TabStop());
        if (auto* b = dynamic_cast<TBitBtn*>(c)) {
            EXPECT_EQ(PeerOf<ButtonPeer>(b).Glyph(), b->Glyph());
            EXPECT_EQ(p.FocusProxy(), b->Base() ? b->Base()->Peer() : nullptr);
        }
        if (auto* r = dynamic_cast<TRadioButton*>(c)) {
            EXPECT_EQ(PeerOf<RadioPeer>(r).Checked(), r->Checked());
        }
        if (auto* t = dynamic_cast<TTrackBar*>(c)) {
            const auto& tp = PeerOf<TrackBarPeer>(t);
            EXPECT_EQ((std::vector<int>{tp.Min(), tp.Max(), tp.Position()}), (std::vector<int>{t->Min(), t->Max(), t->Position()}));
        }
        if (auto* n = dynamic_cast<TTabbedNotebook*>(c)) {
            EXPECT_EQ(PeerOf<NotebookPeer>(n).PageIndex(), n->PageIndex());
            ASSERT_EQ(int(PeerOf<NotebookPeer>(n).Tabs().size()), n->PageCount());
            for (int i = 0; i < n->PageCount(); ++i) EXPECT_EQ(PeerOf<NotebookPeer>(n).Tabs()[std::size_t(i)], n->PageCaption(i));
        }
        // The peer hears only the names the program gives.
        if (!p.AccessibleName().empty()) {
            EXPECT_EQ(p.AccessibleName(), c->AccessibleName());
        }
        if (auto* w = dynamic_cast<TWinControl*>(c)) ExpectPeersMirror(w);
    }
}

void ExpectEveryWindowMirrored()
{
    for (TForm* f : {static_cast<TForm*>(Form1), static_cast<TForm*>(Form2), static_cast<TForm*>(Form3),
                     static_cast<TForm*>(Form4), static_cast<TForm*>(Form5)}) {
        SCOPED_TRACE(f->Name());
        const auto& w = PeerOf<FormPeer>(f);
        EXPECT_EQ(w.Held(), f->Caption());
        EXPECT_EQ(w.Shown(), f->Visible());
        EXPECT_EQ(w.BorderStyle(), f->BorderStyle());
        EXPECT_EQ(w.BorderIcons(), f->BorderIcons());
        EXPECT_EQ(w.ClientWidth(), f->ClientWidth());
        EXPECT_EQ(w.ClientHeight(), f->ClientHeight());
        EXPECT_EQ(w.Color(), f->Color());
        ExpectPeersMirror(f);
    }
}

TEST_F(MainWindow, EveryPeerShowsWhatItsControlKeepsThroughADayOfUse)
{
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"as created", [] {}},
        {"after the first ticks", [] { Advance(100); }},
        {"text typed and accepted", [] {
             EXPECT_TRUE(Type(Form1->RichEdit1, "Привет"));
             EXPECT_TRUE(Press(Form1->BitBtn7));
             Advance(Tick);
         }},
        {"a twin shown", [] { EXPECT_TRUE(MouseMove(Form1->BitBtn2)); }},
        {"the settings window open, a choice made", [] {
             EXPECT_TRUE(Press(Form1->BitBtn11));
             EXPECT_TRUE(ChooseTab(Form2->TabbedNotebook1, 2));
             EXPECT_TRUE(Click(Form2->RadioButton6));
             Advance(Tick);
             EXPECT_TRUE(Click(Form2->RadioButton10));
         }},
        {"sliders moved", [] {
             EXPECT_TRUE(ChooseTab(Form2->TabbedNotebook1, 1));
             EXPECT_TRUE(Slide(Form2->TrackBar1, 4));
             EXPECT_TRUE(Slide(Form2->TrackBar2, 9));
         }},
        {"playing", [] {
             EXPECT_TRUE(Click(Form2->Button4));
             Advance(200);
         }},
        {"stopped, the question answered", [] {
             EXPECT_TRUE(Click(Form2->Button3));
             WhileModal(Form5, [] { EXPECT_TRUE(Click(Form5->BitBtn1)); });
             EXPECT_TRUE(Click(Form1->Button7));
         }},
        {"the task book run", [] {
             WhileModal(Form3, [] {
                 EXPECT_TRUE(Type(Form3->Edit1, "30"));
                 ExpectEveryWindowMirrored();
                 EXPECT_TRUE(Press(Form3->BitBtn5));
             });
             EXPECT_TRUE(Click(Form1->Button6));
             Advance(Tick);
         }},
        {"the bare window under the pointer", [] { EXPECT_TRUE(MouseMove(Form1, 280, 190)); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ExpectEveryWindowMirrored();
    }
    // The day went as planned: one cell stored, the other cleared by the question.
    EXPECT_EQ(CellLetters(Keeper().Cells), "------");
    EXPECT_TRUE(Form2->RadioButton10->Checked());
    EXPECT_EQ(Form2->TrackBar2->Position(), 9);
}

// The command faces -------------------------------------------------------------------

TEST_F(MainWindow, TypeAcceptStepAndView)
{
    const std::string text = "Привет, Зельмора! Ёжик в тумане.";
    ASSERT_TRUE(Type(Form1->RichEdit1, text));
    EXPECT_EQ(Form1->RichEdit1->Text(), text);
    ASSERT_TRUE(Press(Form1->BitBtn7));
    EXPECT_EQ(Cells.CellText[1], text);
    EXPECT_EQ(Form1->RichEdit1->Text(), "");

    // AutoView is on from the start: stepping shows the cell arrived at.
    Cells.CellText[2] = "второй";
    ASSERT_TRUE(Press(Form1->BitBtn2));
    EXPECT_EQ(Cells.CurrentCell, 2);
    EXPECT_EQ(Form1->RichEdit1->Text(), "второй");

    ASSERT_TRUE(Type(Form1->RichEdit1, " и ещё"));
    ASSERT_NE(Form1->RichEdit1->Text(), "второй");
    ASSERT_TRUE(Press(Form1->BitBtn3));
    EXPECT_EQ(Form1->RichEdit1->Text(), "второй");
    EXPECT_EQ(Cells.CellText[2], "второй");

    ASSERT_TRUE(Press(Form1->BitBtn1));
    EXPECT_EQ(Cells.CurrentCell, 1);
    EXPECT_EQ(Form1->RichEdit1->Text(), text);
}

TEST_F(MainWindow, NextAndPreviousWrapWithTheirModeEffects)
{
    const struct {
        bool Next;
        int From;
        int AutoAccept, AutoView;
        int To;
        const char* Editor; // afterwards; the editor held "draft"
    } rows[] = {
        {true, 6, 0, 0, 1, "draft"}, {true, 6, 1, 0, 1, ""},       {true, 6, 0, 1, 1, "c1"},
        {true, 6, 1, 1, 1, "c1"},    {false, 1, 0, 0, 6, "draft"}, {false, 1, 1, 0, 6, ""},
        {false, 1, 0, 1, 6, "c6"},   {false, 1, 1, 1, 6, "c6"},    {true, 3, 1, 1, 4, "c4"},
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

        ASSERT_TRUE(Press(r.Next ? Form1->BitBtn2 : Form1->BitBtn1));
        want.Current = r.To;
        want.Editor = r.Editor;
        if (r.AutoAccept) want.Cells[std::size_t(r.From)] = "draft";
        EXPECT_EQ(Seen(), want);
    }
}

TEST_F(MainWindow, ExitEndsTheProgramTheBlankButtonDoesNothingOptionsOpensTheSettings)
{
    FillCells();
    Form1->RichEdit1->SetText("draft");
    const TSeen before = Seen();
    ASSERT_TRUE(Press(Form1->Button10));
    EXPECT_EQ(Seen(), before);
    for (TForm* other : {static_cast<TForm*>(Form2), static_cast<TForm*>(Form3), static_cast<TForm*>(Form4),
                         static_cast<TForm*>(Form5)})
        EXPECT_FALSE(other->Visible()) << other->Name();

    // Options, with the main window moved: the settings window beside it.
    Form1->SetLeft(200);
    Form1->SetTop(100);
    ASSERT_TRUE(Press(Form1->BitBtn11));
    EXPECT_TRUE(Form2->Visible());
    EXPECT_EQ(Form2->Top(), 160);
    EXPECT_EQ(Form2->Left(), 465);
    EXPECT_TRUE(PeerOf<FormPeer>(Form2).Active());

    ASSERT_TRUE(Press(Form1->BitBtn9));
    EXPECT_TRUE(Application->Terminated());
    // The program ends through its message loop.
    Application->Run();
    EXPECT_FALSE(Back().QuitReached());
}

// The hidden command set --------------------------------------------------------------

TEST_F(MainWindow, HiddenButtonsAndMenuItemsRunTheirOperations)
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
        for (const char* k = r.Emptied; *k; ++k) want.Cells[std::size_t(*k - '0')] = "";
        EXPECT_EQ(Seen(), want);
    }
    // The hidden buttons take no user's click.
    for (TButton* b : {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4, Form1->Button5})
        EXPECT_FALSE(Click(b)) << b->Name();
}

// Text in any script --------------------------------------------------------------------

TEST_F(MainWindow, PastedMegabytesInAnyScriptSurviveAcceptAndSteps)
{
    const std::string line = "Latin, Кириллица ёЁ, Ελληνικά, עברית, العربية, 中文字符, 日本語かな, 한국어, हिन्दी, "
                             "e\u0301 combining, no\u00a0break, emoji 😀👍🏽👨‍👩‍👧‍👦🇷🇺\ttab\r\n\uFEFF";
    std::string pasted;
    while (pasted.size() < 2 * 1024 * 1024) pasted += line;

    ASSERT_TRUE(Paste(Form1->RichEdit1, pasted));
    ASSERT_TRUE(SameBytes(Form1->RichEdit1->Text(), pasted));

    ASSERT_TRUE(Press(Form1->BitBtn7));
    EXPECT_TRUE(SameBytes(Cells.CellText[1], pasted));
    EXPECT_EQ(Form1->RichEdit1->Text(), "");
    ASSERT_TRUE(Press(Form1->BitBtn2));
    EXPECT_EQ(Cells.CurrentCell, 2);
    EXPECT_EQ(Form1->RichEdit1->Text(), "");
    ASSERT_TRUE(Press(Form1->BitBtn1));
    EXPECT_EQ(Cells.CurrentCell, 1);
    EXPECT_TRUE(SameBytes(Form1->RichEdit1->Text(), pasted));
    EXPECT_TRUE(SameBytes(PeerOf(Form1->RichEdit1).Held(), pasted));
    EXPECT_TRUE(SameBytes(Cells.CellText[1], pasted));
}

TEST_F(MainWindow, FastCopyStoresEveryChangeAndMovesOn)
{
    Form1->Button1->Click(); // FastCopy on; AutoView is on from the start
    std::string longText;
    while (longText.size() < 256 * 1024) longText += "Кириллица, a long line pasted whole 中文\n";
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(Paste(Form1->RichEdit1, longText + std::to_string(k)));
        EXPECT_TRUE(SameBytes(Cells.CellText[k], longText + std::to_string(k)));
        EXPECT_EQ(Cells.CurrentCell, k + 1);
        EXPECT_EQ(Form1->RichEdit1->Text(), "");
    }
    // Each key is a change: one character per cell.
    ASSERT_TRUE(Type(Form1->RichEdit1, "яz"));
    EXPECT_EQ(Cells.CellText[4], "я");
    EXPECT_EQ(Cells.CellText[5], "z");
    EXPECT_EQ(Cells.CurrentCell, 6);
    EXPECT_EQ(Form1->RichEdit1->Text(), "");
    // Enter in the editor is a change too: a line break stored.
    ASSERT_TRUE(Enter(Form1));
    EXPECT_EQ(Cells.CellText[6], "\n");
    EXPECT_EQ(Cells.CurrentCell, 1);
}

// The task book --------------------------------------------------------------------------

class TaskBook : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        separator_ = vcl::DecimalSeparator();
        Start();
    }
    void TearDown() override
    {
        vcl::SetDecimalSeparator(separator_);
        KeeperTest::TearDown();
    }
    // The blank button at the top of the main window's command group.
    static void OpenTaskBook() { EXPECT_TRUE(Click(Form1->Button6)); }
    static void RunTwin() { EXPECT_TRUE(Press(Form3->BitBtn5)); }
    static void ExitTwin() { EXPECT_TRUE(Press(Form3->BitBtn3)); }

private:
    char separator_ = '.';
};

TEST_F(TaskBook, OpensModallyBesideTheMainWindowWhereverItIs)
{
    const struct {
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
            EXPECT_TRUE(PeerOf<FormPeer>(Form3).Shown());
            EXPECT_TRUE(PeerOf<FormPeer>(Form3).Active());
            EXPECT_EQ(Form3->Top(), Form1->Top() + 60);
            EXPECT_EQ(Form3->Left(), Form1->Left() + 340);
            EXPECT_EQ(Form3->Caption(), "Задачник");
            // The hidden run twin: the window itself holds the focus at first.
            EXPECT_EQ(KeyboardFocus(), Form3);
        });
        OpenTaskBook();
        EXPECT_TRUE(opened);
        EXPECT_FALSE(Form3->Visible());
        EXPECT_FALSE(PeerOf<FormPeer>(Form3).Shown());
        EXPECT_TRUE(PeerOf<FormPeer>(Form1).Active()) << "the keyboard went back to the main window";
    }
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

class TaskBookAction : public TaskBook, public testing::WithParamInterface<std::tuple<TActionCase, char>> {};

TEST_P(TaskBookAction, RunsTheNumberTypedAndResetsTheBox)
{
    const auto& [c, separator] = GetParam();
    vcl::SetDecimalSeparator(separator);
    std::string typed = c.typed;
    for (char& ch : typed)
        if (ch == '.') ch = separator;
    const char* letters[] = {"a", "b", "c", "d", "e", "f"};
    for (int k = 1; k <= 6; ++k) Cells.CellText[k] = letters[k - 1];
    Cells.CurrentCell = 3;
    Form1->RichEdit1->SetText("x");
    Cells.AutoAccept = c.modesBefore[0] - '0';
    Cells.AutoView = c.modesBefore[1] - '0';
    Cells.FastCopy = c.modesBefore[2] - '0';
    vcl::NoteActivity(); // the store changed behind the class library's back
    Form2->Timer2->SetEnabled(c.playingBefore);
    Form1->Timer4->SetEnabled(c.playingBefore);
    Form2->RadioButton1->SetChecked(true);

    bool staysOpen = false, ran = false;
    const auto inTaskBook = [&] {
        ran = true;
        ASSERT_TRUE(Type(Form3->Edit1, typed));
        ASSERT_EQ(Form3->Edit1->Text(), typed);
        RunTwin();
        staysOpen = ModalOpen(Form3);
        EXPECT_EQ(Application->Terminated(), c.endsProgram);
        // Reset inside the handler: a closing task book is still up here.
        EXPECT_TRUE(PeerOf<FormPeer>(Form3).Shown());
        EXPECT_EQ(Form3->Edit1->Text(), "0");
        EXPECT_EQ(ActionNumber, 0);
        // No confirmation on the way.
        EXPECT_FALSE(Form5->Visible());
        ASSERT_FALSE(Back().ModalWindows().empty());
        EXPECT_EQ(Back().ModalWindows().back(), &PeerOf<FormPeer>(Form3));
    };
    bool openerReturned = false;
    // In the program's message loop, which a closing main window ends.
    Queue([&] {
        WhileModal(Form3, inTaskBook);
        OpenTaskBook();
        openerReturned = true;
        // The task book is gone before the program ends.
        EXPECT_FALSE(PeerOf<FormPeer>(Form3).Shown());
        EXPECT_TRUE(PeerOf<FormPeer>(Form1).Shown());
    });
    Application->Run();
    EXPECT_TRUE(ran);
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
    // Every error shown was a halfway text that did not convert.
    for (const TShownError& e : Back().TakeErrors()) {
        EXPECT_EQ(e.Title, "zelmora");
        EXPECT_NE(e.Text.find("is not a valid floating point value."), std::string::npos) << e.Text;
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, TaskBookAction,
                         testing::Combine(testing::ValuesIn(ActionCases), testing::Values('.', ',')),
                         [](const testing::TestParamInfo<TaskBookAction::ParamType>& p) {
                             std::string name = std::get<0>(p.param).typed;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return "n" + name + (std::get<1>(p.param) == '.' ? "_point" : "_comma") + "_" +
                                    std::to_string(p.index);
                         });

std::string NotAFloat(const std::string& text) { return "'" + text + "' is not a valid floating point value."; }

TEST_F(TaskBook, EveryUnconvertibleChangeIsShownAndKeepsTheLastNumber)
{
    const struct {
        const char* typed; // or else a Backspace, or with select, select all first
        bool backspace, selectAll;
        const char* text;  // in the box afterwards
        const char* shown; // the message shown by this change, if any
        double number;
    } steps[] = {
        {"2", false, false, "2", nullptr, 2},
        {"x", false, false, "2x", "2x", 2},
        {"y", false, false, "2xy", "2xy", 2},
        {"", true, false, "2x", "2x", 2},
        {"", true, false, "2", nullptr, 2},
        {"1", false, false, "21", nullptr, 21},
        {"", true, true, "", "", 21},
        {"ж", false, false, "ж", "ж", 21},
    };
    WhileModal(Form3, [&] {
        for (const auto& step : steps) {
            SCOPED_TRACE(testing::Message() << "then the box holds '" << step.text << "'");
            if (step.selectAll) {
                EXPECT_TRUE(SelectAll(Form3->Edit1));
            }
            EXPECT_TRUE(step.backspace ? Backspace(Form3->Edit1) : Type(Form3->Edit1, step.typed));
            EXPECT_EQ(Form3->Edit1->Text(), step.text);
            const std::vector<TShownError> shown = Back().TakeErrors();
            if (step.shown) {
                EXPECT_EQ(shown, (std::vector<TShownError>{{"zelmora", NotAFloat(step.shown)}}));
            } else {
                EXPECT_TRUE(shown.empty());
            }
            EXPECT_EQ(ActionNumber, step.number);
            EXPECT_TRUE(ModalOpen(Form3));
        }
        // The number kept from before the failing changes is the one that runs.
        RunTwin();
        EXPECT_FALSE(ModalOpen(Form3));
        EXPECT_EQ(Form3->Edit1->Text(), "0");
        EXPECT_TRUE(Back().TakeErrors().empty());
    });
    OpenTaskBook();
    EXPECT_FALSE(PeerOf<FormPeer>(Form3).Shown());
}

TEST_F(TaskBook, NumberAndTwinsCarryOverToTheNextOpening)
{
    WhileModal(Form3, [&] {
        EXPECT_TRUE(MouseMove(Form3->BitBtn5));
        EXPECT_TRUE(Type(Form3->Edit1, "10"));
        ExitTwin();
        EXPECT_FALSE(ModalOpen(Form3));
    });
    OpenTaskBook();
    EXPECT_EQ(Cells.CurrentCell, 1);

    WhileModal(Form3, [&] {
        EXPECT_EQ(Form3->Edit1->Text(), "10");
        EXPECT_TRUE(Form3->BitBtn4->Visible());
        EXPECT_TRUE(Form3->BitBtn6->Visible());
        // The run twin is still up: a click without hovering runs the kept number.
        EXPECT_TRUE(Click(Form3->BitBtn6));
        EXPECT_EQ(Cells.CurrentCell, 2);
        EXPECT_EQ(Form3->Edit1->Text(), "0");
        EXPECT_TRUE(MouseMove(Form3, 170, 90));
    });
    OpenTaskBook();

    WhileModal(Form3, [&] {
        EXPECT_FALSE(Form3->BitBtn4->Visible());
        EXPECT_FALSE(Form3->BitBtn6->Visible());
        EXPECT_EQ(Form3->Edit1->Text(), "0");
        // The focus came back to the face the last click left it on.
        EXPECT_EQ(KeyboardFocus(), Form3->BitBtn5);
    });
    OpenTaskBook();
    EXPECT_TRUE(Back().TakeErrors().empty());
}

TEST_F(TaskBook, EnterAndEscInTheBoxRunNothingSpaceOnTheRunFaceRunsIt)
{
    WhileModal(Form3, [&] {
        // Neither Space nor Enter finds a button to click at first.
        EXPECT_TRUE(Space(Form3));
        EXPECT_TRUE(Enter(Form3));
        EXPECT_TRUE(ModalOpen(Form3));
        for (const char* number : {"10", "21"}) {
            SelectAll(Form3->Edit1);
            Type(Form3->Edit1, number);
            for (const bool enter : {true, false}) {
                SCOPED_TRACE(testing::Message() << number << (enter ? ", Enter" : ", Esc"));
                EXPECT_TRUE(enter ? Enter(Form3) : Escape(Form3));
                EXPECT_TRUE(ModalOpen(Form3));
                EXPECT_EQ(Form3->Edit1->Text(), number);
                EXPECT_EQ(ActionNumber, std::stod(number));
                EXPECT_EQ(Cells.CurrentCell, 1);
            }
        }
        // Space on the run face runs what the box holds: 21 closes the book.
        Form3->BitBtn5->SetFocus();
        EXPECT_TRUE(Space(Form3));
        EXPECT_FALSE(ModalOpen(Form3));
    });
    OpenTaskBook();
    EXPECT_TRUE(Back().TakeErrors().empty());
}

// The confirmation dialog ------------------------------------------------------------------

std::string Flags()
{
    return std::to_string(PendingClearAll) + std::to_string(PendingStart) + std::to_string(PendingStop);
}

TButton* EraseAll() { return Form1->Button7; }
TButton* StartButton() { return Form1->Button8; }
TButton* StopButton() { return Form1->Button9; }
void Ask(TButton* opener) { EXPECT_TRUE(Click(opener)); }

// What the three commands can change: the store and the editor, the
// playback controller, and the off-screen window.
struct TState : TKeeper {
    bool playing = false;
    bool offscreenShown = false;
    bool operator==(const TState&) const = default;
};

void PrintTo(const TState& s, std::ostream* os)
{
    testing_support::PrintTo(static_cast<const TKeeper&>(s), os);
    *os << ", playing " << s.playing << ", Form4 shown " << s.offscreenShown;
}

TState Now() { return {Keeper(), Form2->Timer2->Enabled(), Form4->Visible()}; }

class Dialog : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        Start();
    }
    // Cells "a" to "f", cell 3 current, both stepping modes on, "x" in the
    // editor, no playback.
    static void Fill()
    {
        const char* letters[] = {"a", "b", "c", "d", "e", "f"};
        for (int k = 1; k <= 6; ++k) Cells.CellText[k] = letters[k - 1];
        Cells.CurrentCell = 3;
        Cells.AutoAccept = 1;
        Cells.AutoView = 1;
        vcl::NoteActivity(); // the store changed behind the class library's back
        Form1->RichEdit1->SetText("x");
    }
};

TEST_F(Dialog, OpenersPutTheirQuestionArmTheirCommandAndPlaceTheDialog)
{
    const struct {
        TButton* (*opener)();
        const char* question;
        const char* armed;
        int left, top; // the main window moved there first
    } rows[] = {
        {EraseAll, "стереть всё?", "100", 100, 80},
        {StartButton, "Start?", "010", 300, 20},
        {StopButton, "Stop?", "001", 40, 400},
        {EraseAll, "стереть всё?", "100", 520, 260},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.question);
        Form1->SetLeft(row.left);
        Form1->SetTop(row.top);
        WhileModal(Form5, [&] {
            EXPECT_EQ(Form5->StaticText1->Caption(), row.question);
            EXPECT_EQ(PeerOf<LabelPeer>(Form5->StaticText1).Shown(), row.question) << "put off behind the modal loop";
            EXPECT_EQ(Form5->Top(), Form1->Top());
            EXPECT_EQ(Form5->Left(), Form1->Left() + 370);
            EXPECT_EQ(Flags(), row.armed);
            EXPECT_TRUE(Click(Form5->BitBtn2));
        });
        Ask(row.opener());
        EXPECT_FALSE(PeerOf<FormPeer>(Form5).Shown());
        EXPECT_EQ(Flags(), "000");
    }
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
         for (int k = 1; k <= 6; ++k) s.Cells[std::size_t(k)] = "";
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
    {"OK clicked", [] { Click(Form5->BitBtn1); }, true, true},
    {"Cancel clicked", [] { Click(Form5->BitBtn2); }, true, false},
    {"Esc", [] { Escape(Form5); }, true, false},
    {"Enter", [] { Enter(Form5); }, true, true},
    {"Shift+Enter", [] { Enter(Form5, true); }, false, false},
    {"Space on nothing", [] { Space(Form5); }, false, false},
    {"the close button", [] { CloseButton(Form5); }, true, false},
    {"a screen reader's press on OK", [] { ReaderPress(Form5->BitBtn1); }, true, true},
};

void PrintTo(const TQuestion& q, std::ostream* os) { *os << q.name; }
void PrintTo(const TWayOut& w, std::ostream* os) { *os << w.name; }

class DialogWayOut : public Dialog, public testing::WithParamInterface<std::tuple<TQuestion, TWayOut>> {};

TEST_P(DialogWayOut, OnlyOkRunsTheArmedCommandAndNothingStaysArmed)
{
    const auto& [question, way] = GetParam();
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
    EXPECT_FALSE(PeerOf<FormPeer>(Form5).Shown());
    const TState after = way.runs ? question.command(before) : before;
    EXPECT_EQ(Now(), after);

    // The next question answered with OK runs its own command only.
    WhileModal(Form5, [&] {
        EXPECT_EQ(Flags(), "010");
        EXPECT_TRUE(Click(Form5->BitBtn1));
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
                             std::string name = std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(Dialog, KeysAnswerWithTheButtonLastPressed)
{
    const struct {
        const char* how;
        void (*answer)();
        int result;
    } steps[] = {
        {"Enter at the first showing", [] { Enter(Form5); }, mrOk},
        {"Cancel clicked", [] { Click(Form5->BitBtn2); }, mrCancel},
        {"Enter", [] { Enter(Form5); }, mrCancel},
        {"Space", [] { Space(Form5); }, mrCancel},
        {"Esc", [] { Escape(Form5); }, mrCancel},
        {"Enter after Esc", [] { Enter(Form5); }, mrCancel},
        {"OK clicked", [] { Click(Form5->BitBtn1); }, mrOk},
        {"Enter", [] { Enter(Form5); }, mrOk},
        {"Space", [] { Space(Form5); }, mrOk},
        {"Esc", [] { Escape(Form5); }, mrCancel},
        {"Enter after Esc", [] { Enter(Form5); }, mrOk},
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
    Form2->Show();
    // Outside the question both windows take the pointer...
    ASSERT_TRUE(Press(Form1->BitBtn2));
    EXPECT_EQ(Cells.CurrentCell, 2);
    ASSERT_TRUE(Click(Form2->Button4));
    EXPECT_TRUE(Form2->Timer2->Enabled());
    Form2->Timer2->SetEnabled(false);

    bool taskBookOpened = false;
    WhileModal(Form5, [&] {
        // ...but not while the question waits.
        EXPECT_FALSE(MouseMove(Form1->BitBtn3));
        EXPECT_TRUE(Form1->BitBtn5->Visible());
        EXPECT_FALSE(Form1->BitBtn6->Visible());
        EXPECT_FALSE(Click(Form1->BitBtn5));
        EXPECT_EQ(Cells.CurrentCell, 2);
        EXPECT_FALSE(Click(Form2->Button4));
        EXPECT_FALSE(Form2->Timer2->Enabled());
        EXPECT_FALSE(Click(Form1->Button7));
        EXPECT_EQ(Form5->StaticText1->Caption(), "Start?");
        EXPECT_EQ(Flags(), "010");
        EXPECT_FALSE(Click(Form1->Button6));
        EXPECT_FALSE(Form3->Visible());
        EXPECT_FALSE(Slide(Form2->TrackBar2, 5));
        EXPECT_FALSE(Type(Form1->RichEdit1, "x"));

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
        EXPECT_TRUE(Click(Form5->BitBtn2));
    });
    Ask(StartButton());
    EXPECT_FALSE(taskBookOpened);
    EXPECT_TRUE(Back().TakeErrors().empty());
    EXPECT_FALSE(Form2->Timer2->Enabled());
    EXPECT_EQ(Form2->TrackBar2->Position(), 1);
    EXPECT_EQ(Form1->RichEdit1->Text(), "");
}

// The settings window ------------------------------------------------------------------------

using TRadio = TRadioButton* TForm2::*;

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
        KeeperTest::TearDown();
        KeeperTest::SetUp();
        Start();
    }
    static void OpenSettings() { EXPECT_TRUE(Press(Form1->BitBtn11)); }
    // The notebook page a control sits on, or -1 for the window's own controls.
    static int PageOf(const TControl* c)
    {
        for (; c && c->Parent(); c = c->Parent())
            if (c->Parent() == Form2->TabbedNotebook1)
                for (int i = 0; i < Form2->TabbedNotebook1->PageCount(); ++i)
                    if (Form2->TabbedNotebook1->Page(i) == c) return i;
        return -1;
    }
    // A click on a control of the settings window, its page brought to the
    // front first by its tab.
    static void PressOn(TControl* c)
    {
        if (const int page = PageOf(c); page >= 0 && Form2->TabbedNotebook1->PageIndex() != page) {
            EXPECT_TRUE(ChooseTab(Form2->TabbedNotebook1, page));
        }
        EXPECT_TRUE(Press(c)) << c->Name();
    }
    // Choosing takes a moment: the cell numbers show at the next tick.
    static void Choose(TRadio radio)
    {
        PressOn(Form2->*radio);
        Advance(vcl::MinTimerInterval);
    }
    // Keys go to the active window.
    static TForm* ActiveForm() { return Back().ActiveWindow() ? Back().ActiveWindow()->Form() : nullptr; }
};

// After each command the off-screen window has taken activation and the
// keyboard focus; the settings window stays open behind it.
void ExpectOffscreenWindowInFront()
{
    EXPECT_TRUE(Form4->Visible());
    EXPECT_EQ(Form4->Left(), 2000);
    EXPECT_EQ(Form4->Top(), 2000);
    EXPECT_TRUE(PeerOf<FormPeer>(Form4).Active());
    EXPECT_EQ(KeyboardFocus(), Form4->Button1);
    EXPECT_TRUE(Form2->Visible());
}

TEST_F(SettingsWindow, ApplySetsTheChosenModes)
{
    // Each choice is clicked and applied in turn; nullptr applies the choice
    // checked at start.
    const struct {
        const char* what;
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
        Load({Filled, 3, row.before, "набрано"});
        OpenSettings();
        for (TRadio choice : row.choices) {
            if (choice) PressOn(Form2->*choice);
            PressOn(Form2->BitBtn1);
            ExpectOffscreenWindowInFront();
        }
        EXPECT_EQ(Keeper(), (TKeeper{Filled, 3, row.after, "набрано"}));
    }
}

TEST_F(SettingsWindow, ClearingEmptiesTheChosenCells)
{
    auto without = [](std::initializer_list<int> cleared) {
        testing_support::TCells cells = Filled;
        for (int k : cleared) cells[std::size_t(k)] = "";
        return cells;
    };
    const struct {
        const char* what;
        int current;
        std::vector<TRadio> choices;
        testing_support::TCells after;
    } rows[] = {
        {"all cells, as checked at start", 2, {}, without({1, 2, 3, 4, 5, 6})},
        {"the chosen number", 2, {&TForm2::RadioButton6, &TForm2::RadioButton10}, without({3})},
        {"the last number chosen", 1, {&TForm2::RadioButton6, &TForm2::RadioButton9, &TForm2::RadioButton13}, without({6})},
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
        PressOn(Form2->Button1);
        ExpectOffscreenWindowInFront();
        EXPECT_EQ(Keeper(), (TKeeper{row.after, row.current, {0, 1, 0}, "набрано"}));
    }
}

TEST_F(SettingsWindow, CellNumbersShowOnlyWhileChoosingAndAreReachedOnlyThen)
{
    OpenSettings();
    Advance(vcl::MinTimerInterval);
    ASSERT_TRUE(ChooseTab(Form2->TabbedNotebook1, 2));
    EXPECT_FALSE(Form2->GroupBox3->Visible());
    EXPECT_FALSE(Click(Form2->RadioButton10)) << "a hidden number took a click";

    // Each change shows at the next tick, not before.
    PressOn(Form2->RadioButton6);
    EXPECT_FALSE(Form2->GroupBox3->Visible());
    Advance(vcl::MinTimerInterval);
    EXPECT_TRUE(Form2->GroupBox3->Visible());
    EXPECT_TRUE(PeerOf(Form2->RadioButton10).Showing());

    PressOn(Form2->RadioButton10);
    PressOn(Form2->RadioButton5);
    EXPECT_TRUE(Form2->GroupBox3->Visible());
    Advance(vcl::MinTimerInterval);
    EXPECT_FALSE(Form2->GroupBox3->Visible());
    EXPECT_FALSE(PeerOf(Form2->RadioButton10).Showing());

    PressOn(Form2->RadioButton6);
    Advance(vcl::MinTimerInterval);
    EXPECT_TRUE(Form2->RadioButton10->Checked());
    EXPECT_TRUE(PeerOf<RadioPeer>(Form2->RadioButton10).Checked());
}

TEST_F(SettingsWindow, EnterAppliesUnlessAPushButtonHasTheFocusAndEscDoesNothing)
{
    const TFlags atStart{0, 1, 0};
    const struct {
        const char* what;
        std::function<void()> before;
        bool beforeOpening;
        bool enter; // else Esc
        testing_support::TCells cells;
        TFlags flags;
        bool commandRan; // the off-screen window came to the front
        bool playing;
    } rows[] = {
        {"Enter on the page tabs applies the checked choice", [] { EXPECT_TRUE(Form2->TabbedNotebook1->Focused()); },
         false, true, Filled, {0, 0, 0}, true, false},
        {"Enter applies whatever choice is checked", [] { Form2->RadioButton1->SetChecked(true); }, true, true, Filled,
         {1, 1, 0}, true, false},
        {"Enter on a radio button applies the checked one", [] {
             ChooseTab(Form2->TabbedNotebook1, 0);
             Form2->RadioButton2->SetFocus();
         }, false, true, Filled, {0, 0, 0}, true, false},
        {"Esc does nothing", [] {}, false, false, Filled, atStart, false, false},
        {"Enter on Да!!!, reached by Tab, applies", [] {
             KeyDown(Form2, TKey::Tab);
             EXPECT_TRUE(Form2->BitBtn1->Focused());
         }, false, true, Filled, {0, 0, 0}, true, false},
        {"Enter on a focused очистить clears instead", [] {
             ChooseTab(Form2->TabbedNotebook1, 2);
             Form2->Button1->SetFocus();
         }, false, true, testing_support::TCells{}, atStart, true, false},
        {"Enter on a focused Start starts instead", [] { Form2->Button4->SetFocus(); }, false, true, Filled, atStart,
         true, true},
        {"after apply, Enter goes to the off-screen window and does nothing", [] {
             PressOn(Form2->BitBtn1);
             Cells.AutoView = 1;
             vcl::NoteActivity();
         }, false, true, Filled, atStart, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        Load({Filled, 2, atStart, ""});
        if (row.beforeOpening) row.before();
        OpenSettings();
        if (!row.beforeOpening) row.before();
        TForm* active = ActiveForm();
        ASSERT_NE(active, nullptr);
        EXPECT_TRUE(row.enter ? Enter(active) : Escape(active));
        EXPECT_EQ(Keeper(), (TKeeper{row.cells, 2, row.flags, ""}));
        EXPECT_EQ(Form2->Timer2->Enabled(), row.playing);
        if (row.commandRan) {
            ExpectOffscreenWindowInFront();
        } else {
            EXPECT_FALSE(Form4->Visible());
            EXPECT_TRUE(Form2->Visible());
            EXPECT_TRUE(PeerOf<FormPeer>(Form2).Active());
        }
    }
}

TEST_F(SettingsWindow, CtrlTabTurnsThePagesWhereverTheNotebookHoldsTheFocus)
{
    Advance(vcl::MinTimerInterval);
    OpenSettings();
    TTabbedNotebook* book = Form2->TabbedNotebook1;
    const TShiftState ctrl = TShiftState::ssCtrl, back = TShiftState::ssCtrl | TShiftState::ssShift;
    const struct {
        const char* what;
        std::function<void()> focus;
        TShiftState shift;
        int page;
        bool onTabs;
    } steps[] = {
        {"on the tabs at the first opening", nullptr, ctrl, 2, true},
        {"again", nullptr, ctrl, 3, true},
        {"round to the first page", nullptr, ctrl, 0, true},
        {"backwards", nullptr, back, 3, true},
        {"backwards again", nullptr, back, 2, true},
        {"from a radio button on the page", [] { PressOn(Form2->RadioButton6); }, ctrl, 3, true},
        {"from the help box, which keeps its text", [] { PressOn(Form2->RichEdit1); }, ctrl, 0, true},
        {"from a slider", [] { PressOn(Form2->TrackBar1); }, back, 0, true},
        {"plain Tab walks into the page", [book] { book->SetFocus(); }, TShiftState::None, 0, false},
        {"outside the notebook nothing turns", [] { Form2->BitBtn1->SetFocus(); }, ctrl, 0, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.focus) step.focus();
        EXPECT_TRUE(KeyDown(Form2, TKey::Tab, step.shift));
        EXPECT_EQ(book->PageIndex(), step.page);
        EXPECT_EQ(PeerOf<NotebookPeer>(book).PageIndex(), step.page);
        for (int i = 0; i < book->PageCount(); ++i)
            EXPECT_EQ(PeerOf(book->Page(i)).Showing(), i == step.page) << "page " << i;
        EXPECT_EQ(book->Focused(), step.onTabs);
        EXPECT_TRUE(Form2->RichEdit1->Text() == HelpText) << "the help box changed";
    }
    EXPECT_TRUE(Form2->BitBtn1->Focused());
    EXPECT_EQ(KeyboardFocus(), Form2->BitBtn1);
}

// Every command with the keyboard alone -------------------------------------------------------

std::string NameOf(const TControl* c) { return c ? c->Name() : "nothing"; }

// The active window, where the keys go.
TForm* KeyWindow() { return Back().ActiveWindow() ? Back().ActiveWindow()->Form() : nullptr; }

void PressTab(TShiftState shift = TShiftState::None)
{
    TForm* w = KeyWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(KeyDown(w, TKey::Tab, shift));
}

// The controls Tab visits from where the focus is, once round the ring.
std::vector<std::string> TabRing(const TForm* form)
{
    std::vector<std::string> seen;
    const TControl* start = KeyboardFocus();
    for (int i = 0; i < 40; ++i) {
        PressTab();
        const TControl* now = KeyboardFocus();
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
    for (int i = 0; i < 40 && KeyboardFocus() != c; ++i) PressTab();
    ASSERT_EQ(NameOf(KeyboardFocus()), c->Name());
}

class Keyboard : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        Start();
    }
};

TEST_F(Keyboard, BlankButtonsOpenTheTaskBookAndAskTheQuestion)
{
    Cells.CellText[4] = "текст";
    vcl::NoteActivity();
    // Task book: the run face, then the number box, then the exit face.
    std::vector<std::string> ring;
    TabTo(Form1->Button6);
    WhileModal(Form3, [&] {
        EXPECT_EQ(KeyboardFocus(), Form3);
        ring = TabRing(Form3);
        TabTo(Form3->Edit1);
        EXPECT_TRUE(Type(Form3->Edit1, "10"));
        PressTab(TShiftState::ssShift);
        EXPECT_EQ(NameOf(KeyboardFocus()), "BitBtn5");
        EXPECT_TRUE(Space(Form3));
        EXPECT_EQ(Cells.CurrentCell, 2);
        EXPECT_EQ(Form3->Edit1->Text(), "0");
        EXPECT_EQ(NameOf(KeyboardFocus()), "BitBtn5");
        TabTo(Form3->BitBtn3);
        EXPECT_TRUE(Enter(Form3));
        EXPECT_FALSE(ModalOpen(Form3));
    });
    EXPECT_TRUE(Space(Form1));
    EXPECT_EQ(ring, (std::vector<std::string>{"BitBtn5", "Edit1", "BitBtn3"}));
    EXPECT_FALSE(Form3->Visible());
    EXPECT_EQ(KeyboardFocus(), Form1->Button6) << "the focus came back to the button that opened it";

    // The question: Enter answers it.
    TabTo(Form1->Button7);
    WhileModal(Form5, [] { EXPECT_TRUE(Enter(Form5)); });
    EXPECT_TRUE(Enter(Form1));
    EXPECT_EQ(Cells.CellText[4], "");
}

TEST_F(Keyboard, PlaybackAndClearingAfterTheSettingsWindowsDesignedStopsAndEscHandsBack)
{
    EXPECT_TRUE(Press(Form1->BitBtn11));
    // The "Play" page shows first; its buttons and sliders follow Да!!! and
    // the exit face.
    EXPECT_EQ(NameOf(KeyboardFocus()), "TabbedNotebook1");
    EXPECT_EQ(TabRing(Form2),
              (std::vector<std::string>{"BitBtn1", "BitBtn3", "Button4", "Button3", "TrackBar1", "TrackBar2"}));

    TabTo(Form2->Button4);
    EXPECT_TRUE(Slide(Form2->TrackBar2, 2));
    TabTo(Form2->Button4);
    EXPECT_TRUE(Space(Form2));
    EXPECT_TRUE(Form2->Timer2->Enabled());
    EXPECT_TRUE(Form4->Visible());
    Advance(vcl::MinTimerInterval + 20);
    EXPECT_EQ(Cells.CurrentCell, 2);

    // The off-screen window took the keyboard; Enter and Space do nothing
    // there, Esc hands it back.
    EXPECT_TRUE(PeerOf<FormPeer>(Form4).Active());
    EXPECT_TRUE(Enter(Form4));
    EXPECT_TRUE(Space(Form4));
    EXPECT_TRUE(PeerOf<FormPeer>(Form4).Active());
    EXPECT_FALSE(Enter(Form2)) << "keys went to a window that is not active";
    EXPECT_TRUE(Escape(Form4));
    EXPECT_TRUE(PeerOf<FormPeer>(Form2).Active());
    EXPECT_EQ(NameOf(KeyboardFocus()), "Button4");
    TabTo(Form2->Button3);
    EXPECT_TRUE(Enter(Form2));
    EXPECT_FALSE(Form2->Timer2->Enabled());
    EXPECT_FALSE(Form1->Timer4->Enabled());

    // Clearing: its page by Ctrl+Tab, then its button after the others.
    Cells.CellText[1] = "текст";
    vcl::NoteActivity();
    EXPECT_TRUE(Escape(Form4));
    TabTo(Form2->TabbedNotebook1);
    PressTab(TShiftState::ssCtrl);
    EXPECT_EQ(Form2->TabbedNotebook1->PageIndex(), 2);
    TabTo(Form2->Button1);
    EXPECT_TRUE(Space(Form2));
    EXPECT_EQ(Cells.CellText[1], "");
}

// Playback ----------------------------------------------------------------------------------

enum class TAct { Start, Stop, Sliders, Exit, TaskBook };

struct TEvent {
    int at;
    TAct act;
    int a = 0, b = 0;
};

TEvent StartAt(int at) { return {at, TAct::Start}; }
TEvent StopAt(int at) { return {at, TAct::Stop}; }
TEvent SlidersAt(int at, int upper, int lower) { return {at, TAct::Sliders, upper, lower}; }
TEvent ExitAt(int at) { return {at, TAct::Exit}; }
TEvent TaskBookAt(int at, int open) { return {at, TAct::TaskBook, open}; }

struct TStep {
    int at;
    int direction; // +1 Next, -1 Previous
    bool operator==(const TStep&) const = default;
};

void PrintTo(const TStep& s, std::ostream* os) { *os << (s.direction > 0 ? "F" : s.direction < 0 ? "B" : "?") << s.at; }

TStep F(int at) { return {at, +1}; }
TStep B(int at) { return {at, -1}; }

enum class TPlay { Stopped, Waiting, Forwards, Backwards };

void PrintTo(TPlay s, std::ostream* os)
{
    const char* names[] = {"stopped", "waiting", "forwards", "backwards"};
    *os << names[int(s)];
}

class Playback : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        Start();
        ASSERT_TRUE(Press(Form1->BitBtn11));
        t0_ = headless::Clock().NowUs() / 1000;
    }
    void Restart()
    {
        KeeperTest::TearDown();
        SetUp();
        steps_.clear();
        pending_.clear();
    }

    int Now() const { return int(headless::Clock().NowUs() / 1000 - t0_); }

    static TPlay State()
    {
        const bool controller = Form2->Timer2->Enabled();
        const bool forwards = Form1->Timer4->Enabled(), backwards = Form1->Timer5->Enabled();
        if (!controller) return TPlay::Stopped;
        return forwards ? TPlay::Forwards : backwards ? TPlay::Backwards : TPlay::Waiting;
    }

    // Moves time on a millisecond at a time, doing each event when its time
    // comes and noting every change of the current cell.
    void RunUntil(int end)
    {
        while (Now() < end) {
            while (!pending_.empty() && pending_.front().at <= Now()) {
                const TEvent e = pending_.front();
                pending_.erase(pending_.begin());
                Do(e);
            }
            if (Now() >= end) break;
            const int before = Cells.CurrentCell;
            Advance(1);
            const int after = Cells.CurrentCell;
            if (after != before) steps_.push_back({Now(), after == before % 6 + 1 ? +1 : before == after % 6 + 1 ? -1 : 0});
            ASSERT_FALSE(Form1->Timer4->Enabled() && Form1->Timer5->Enabled()) << "at " << Now();
            if (!Form2->Timer2->Enabled()) {
                ASSERT_FALSE(Form1->Timer4->Enabled() || Form1->Timer5->Enabled()) << "at " << Now();
            }
        }
    }

    void Do(const TEvent& e)
    {
        switch (e.act) {
        case TAct::Start:
        case TAct::Stop:
            EXPECT_TRUE(Click(e.act == TAct::Start ? Form2->Button4 : Form2->Button3));
            // Whatever playback was doing, the off-screen window comes to the front.
            EXPECT_TRUE(PeerOf<FormPeer>(Form4).Active()) << "at " << Now();
            break;
        case TAct::Sliders:
            EXPECT_TRUE(Slide(Form2->TrackBar1, e.a));
            EXPECT_TRUE(Slide(Form2->TrackBar2, e.b));
            break;
        case TAct::Exit:
            EXPECT_TRUE(Press(Form2->BitBtn3));
            EXPECT_FALSE(Form2->Visible());
            break;
        case TAct::TaskBook: {
            const int until = e.at + e.a;
            Queue([this, until] {
                EXPECT_TRUE(Form3->Modal());
                RunUntil(until);
                Form3->Close();
            });
            EXPECT_TRUE(Click(Form1->Button6));
            EXPECT_FALSE(Form3->Modal());
            break;
        }
        }
    }

    std::int64_t t0_ = 0;
    std::vector<TEvent> pending_;
    std::vector<TStep> steps_;
};

// The controller ticks every MinTimerInterval (10 ms) from the moment of
// Start, and its first tick that sees the sliders apart starts the step timer.
TEST_F(Playback, StepsComeAtTheSlidersPaceFromTheControllerTick)
{
    static_assert(vcl::MinTimerInterval == 10, "the times below count controller ticks of 10 ms");
    const struct {
        const char* what;
        std::vector<TEvent> script;
        int until;
        std::vector<TStep> steps;
        TPlay end;
    } rows[] = {
        {"both sliders at 1: nothing moves", {StartAt(0)}, 300, {}, TPlay::Waiting},
        {"d = 1 seen by the tick at 30: every 20 ms from 50",
         {StartAt(0), SlidersAt(25, 1, 2)}, 115, {F(50), F(70), F(90), F(110)}, TPlay::Forwards},
        {"d = 2 set before Start: every 40 ms after the first tick",
         {SlidersAt(0, 1, 3), StartAt(0)}, 140, {F(50), F(90), F(130)}, TPlay::Forwards},
        {"d = -19: backwards every 380 ms", {SlidersAt(0, 20, 1), StartAt(0)}, 800, {B(390), B(770)}, TPlay::Backwards},
        {"d = 19: forwards every 380 ms", {SlidersAt(0, 1, 20), StartAt(0)}, 800, {F(390), F(770)}, TPlay::Forwards},
        {"forwards to backwards: no step at the switch, the next a full period later",
         {SlidersAt(0, 1, 2), StartAt(0), SlidersAt(75, 3, 2)}, 145, {F(30), F(50), F(70), B(100), B(120), B(140)},
         TPlay::Backwards},
        {"backwards to forwards at a new pace",
         {SlidersAt(0, 2, 1), StartAt(0), SlidersAt(55, 2, 5)}, 185, {B(30), B(50), F(120), F(180)}, TPlay::Forwards},
        {"a new interval restarts the period at the tick",
         {SlidersAt(0, 1, 2), StartAt(0), SlidersAt(75, 1, 4)}, 205, {F(30), F(50), F(70), F(140), F(200)},
         TPlay::Forwards},
        {"equal sliders keep the direction and the pace",
         {SlidersAt(0, 1, 3), StartAt(0), SlidersAt(95, 3, 3)}, 215, {F(50), F(90), F(130), F(170), F(210)},
         TPlay::Forwards},
        {"Start while running keeps the phase",
         {SlidersAt(0, 1, 3), StartAt(0), StartAt(65)}, 175, {F(50), F(90), F(130), F(170)}, TPlay::Forwards},
        {"Stop ends it at once", {SlidersAt(0, 2, 1), StartAt(0), StopAt(69)}, 300, {B(30), B(50)}, TPlay::Stopped},
        {"Stop, then Start apart: the first step a full period after the first tick",
         {SlidersAt(0, 1, 2), StartAt(0), StopAt(55), StartAt(63)}, 115, {F(30), F(50), F(93), F(113)},
         TPlay::Forwards},
        {"sliders moved while stopped do nothing until Start",
         {SlidersAt(0, 1, 5), StopAt(100), StartAt(200)}, 375, {F(290), F(370)}, TPlay::Forwards},
        {"leaving the settings window does not stop it",
         {SlidersAt(0, 1, 2), StartAt(0), ExitAt(55)}, 115, {F(30), F(50), F(70), F(90), F(110)}, TPlay::Forwards},
        {"the task book open does not stop it",
         {SlidersAt(0, 2, 1), StartAt(0), TaskBookAt(55, 60)}, 155, {B(30), B(50), B(70), B(90), B(110), B(130), B(150)},
         TPlay::Backwards},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        pending_ = row.script;
        RunUntil(row.until);
        EXPECT_EQ(steps_, row.steps);
        EXPECT_EQ(State(), row.end);
    }
}

// A step is a click of the main window's Next or Previous twin, with all
// their mode effects.
TEST_F(Playback, EachStepRunsNextOrPreviousWithTheModes)
{
    const struct {
        const char* what;
        TKeeper before;
        int upper, lower, steps;
        TKeeper after;
    } rows[] = {
        {"AutoView shows each cell reached", {Filled, 1, {0, 1, 0}, ""}, 1, 2, 3, {Filled, 4, {0, 1, 0}, "четыре"}},
        {"backwards, wrapping from 1 to 6", {Filled, 1, {0, 1, 0}, "набрано"}, 2, 1, 2, {Filled, 5, {0, 1, 0}, "пять"}},
        {"AutoAccept alone stores the editor into the cell left, then empty text",
         {Filled, 1, {1, 0, 0}, "набрано"}, 1, 2, 3,
         {{"", "набрано", "", "", "четыре", "пять", "шесть"}, 4, {1, 0, 0}, ""}},
        {"AutoAccept and AutoView: the editor is a window onto the cell",
         {Filled, 6, {1, 1, 0}, "правка"}, 1, 2, 2,
         {{"", "один", "два", "три", "четыре", "пять", "правка"}, 2, {1, 1, 0}, "два"}},
        {"FastCopy keeps viewed text out of the cells", {Filled, 2, {0, 1, 1}, ""}, 3, 1, 2,
         {Filled, 6, {0, 1, 1}, "шесть"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        Load(row.before);
        EXPECT_TRUE(Slide(Form2->TrackBar1, row.upper));
        EXPECT_TRUE(Slide(Form2->TrackBar2, row.lower));
        EXPECT_TRUE(Click(Form2->Button4));
        for (int ms = 0; ms < 1000 && int(steps_.size()) < row.steps; ms = Now()) {
            const int before = Cells.CurrentCell;
            Advance(1);
            if (Cells.CurrentCell != before) steps_.push_back({Now(), 0});
        }
        EXPECT_TRUE(Click(Form2->Button3));
        EXPECT_EQ(int(steps_.size()), row.steps);
        EXPECT_EQ(Keeper(), row.after);
    }
}

} // namespace
