// help on the tests' own back end, with no toolkit: the legend's text, its
// window, and the timer that keeps the legend in the box against the user's
// edits without ever writing an unedited box.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ExtCtrls.h"
#include "HeadlessBackend.h"
#include "Unit1.h"
#include "User.h"

using namespace headless;

namespace {

// The code points of a UTF-8 text.
std::vector<char32_t> CodePoints(const std::string& s)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // The lead byte alone gives the length: below 0x80 nothing follows, below 0xE0 one byte,
        // below 0xF0 two, otherwise three. A continuation byte in this place would count as a
        // two-byte lead, so the input has to be well-formed UTF-8.
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        // The mask drops the length bits of the lead: 0x1F with one byte to follow, 0x0F with two,
        // 0x07 with three. Ж is D0 96, so 0xD0 & 0x1F gives 0x10 and the loop makes (0x10 << 6) |
        // 0x16 = 0x416.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + std::size_t(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

// What the legend may hold: ASCII and the Russian letters, all of them in
// the Cyrillic code page.
bool RussianOrAscii(char32_t cp) { return cp < 0x80 || (cp >= 0x410 && cp <= 0x44F) || cp == 0x401 || cp == 0x451; }

// The length is counted in code points, since a Russian letter takes two bytes in UTF-8.
TEST(HeadlessLegendText, IsOneLineOf258CharactersOfTheCyrillicCodePage)
{
    const std::string legend = Legend;
    const std::vector<char32_t> cps = CodePoints(legend);
    EXPECT_EQ(cps.size(), 258u);
    for (const char32_t cp : cps) EXPECT_TRUE(RussianOrAscii(cp)) << std::hex << std::uint32_t(cp);
    EXPECT_EQ(legend.find_first_of("\r\n"), std::string::npos);
    // The ten numbers, in the task book's order.
    std::size_t at = 0;
    // Starting one character past the previous match forces the order: "352)" is looked for after
    // the start of "351)". The ASSERT has to stop the test at a missing number, because npos + 1
    // wraps to 0 and the next search would start over from the beginning.
    for (const char* number : {"21)", "60)", "44)", "351)", "352)", "30)", "10)", "20)", "40)", "15)"}) {
        const std::size_t found = legend.find(number, at);
        ASSERT_NE(found, std::string::npos) << number;
        at = found + 1;
    }
}

// Form1 is a global that SetUp fills through CreateForm, so TearDown nulls it after the delete and
// no test starts with a dangling pointer. The back end is reset on both sides of the deletion.
class HeadlessLegend : public ::testing::Test {
protected:
    void SetUp() override { Application->CreateForm(Form1); }
    void TearDown() override
    {
        Back().Reset();
        delete Form1;
        Form1 = nullptr;
        Application->ResetForms();
        Back().Reset();
    }
    static BoxPeer& Box() { return PeerOf<BoxPeer>(Form1->RichEdit1); }
    // Timer1 asks for 1 ms but fires at the library's minimum interval, so one tick is one advance
    // by that minimum.
    static void Tick() { Advance(vcl::MinTimerInterval); }
    // The message loop shows the window; the first tick follows.
    static void Start()
    {
        Form1->Show();
        Tick();
        ASSERT_EQ(Box().Held(), Legend);
    }
};

TEST_F(HeadlessLegend, WindowIsAsDesigned)
{
    EXPECT_EQ(Form1->Name(), "Form1");
    EXPECT_EQ(Application->MainForm(), Form1);
    EXPECT_EQ(Form1->Caption(), "К Задачнику.");
    EXPECT_EQ(Form1->Left(), 497);
    EXPECT_EQ(Form1->Top(), 251);
    EXPECT_EQ(Form1->ClientWidth(), 441);
    EXPECT_EQ(Form1->ClientHeight(), 111);
    EXPECT_EQ(Form1->BorderStyle(), TBorderStyle::bsToolWindow);
    EXPECT_EQ(Form1->BorderIcons(), (TBorderIcons{true, false, false}));
    EXPECT_EQ(PeerOf<FormPeer>(Form1).BorderStyle(), TBorderStyle::bsToolWindow);
    EXPECT_TRUE(PeerOf<FormPeer>(Form1).MainWindow());
    EXPECT_EQ(Form1->Color(), clBtnFace);
    EXPECT_EQ(Form1->Font(), TFont{});

    ASSERT_EQ(Form1->Components().size(), 2u);
    EXPECT_EQ(Form1->Components()[0], Form1->RichEdit1);
    EXPECT_EQ(Form1->Components()[1], Form1->Timer1);
    EXPECT_EQ(Form1->Controls(), std::vector<TControl*>{Form1->RichEdit1});

    TRichEdit* box = Form1->RichEdit1;
    EXPECT_EQ((std::vector<int>{box->Left(), box->Top(), box->Width(), box->Height()}), (std::vector<int>{8, 8, 401, 89}));
    // Bounds and font are checked twice, on the control and on its peer, to show that the designed
    // values also reached the widget.
    EXPECT_EQ(Box().Bounds(), (Peer::TBounds{8, 8, 401, 89}));
    EXPECT_EQ(box->Font(), (TFont{"MS Sans Serif", 13, true, clNavy}));
    EXPECT_EQ(Box().Font(), (TFont{"MS Sans Serif", 13, true, clNavy}));
    EXPECT_EQ(Box().ScrollBars(), TScrollStyle::ssNone);
    EXPECT_EQ(Box().AccessibleName(), "Номера действий");
    EXPECT_TRUE(box->TabStop());
    EXPECT_FALSE(box->OnChange);
    // The interval reads back as designed, though the timer in fact ticks at the minimum interval.
    EXPECT_EQ(Form1->Timer1->Interval(), 1u);
    EXPECT_TRUE(Form1->Timer1->Enabled());
}

TEST_F(HeadlessLegend, ShowsItsResourceTextUntilTheFirstTickThenTheLegend)
{
    EXPECT_EQ(Form1->RichEdit1->Text(), "RichEdit1");
    EXPECT_EQ(Box().Held(), "RichEdit1");
    Form1->Show();
    EXPECT_EQ(Box().Held(), "RichEdit1");
    Advance(vcl::MinTimerInterval - 1);
    EXPECT_EQ(Box().Held(), "RichEdit1");
    Advance(1);
    EXPECT_EQ(Form1->RichEdit1->Text(), Legend);
    EXPECT_EQ(Box().Held(), Legend);
    EXPECT_TRUE(Form1->RichEdit1->Focused()) << "the window's one tab stop";
}

TEST_F(HeadlessLegend, TicksLeaveAnUneditedBoxAloneSoTheUsersSelectionStays)
{
    Start();
    ASSERT_TRUE(Select(Form1->RichEdit1, 5, 12));
    // The counter is read after Start, so the write that brought in the legend is not counted and
    // the 500 intervals that follow must add none.
    const int writes = Box().TextWrites();
    Advance(500 * vcl::MinTimerInterval);
    EXPECT_EQ(Box().TextWrites(), writes);
    EXPECT_EQ(Box().SelStart(), 5);
    EXPECT_EQ(Box().SelLength(), 12);
    EXPECT_TRUE(Form1->Timer1->Asleep());
}

TEST_F(HeadlessLegend, AnyEditOfTheCharactersIsUndoneAtTheNextTick)
{
    Start();
    TControl* box = Form1->RichEdit1;
    // Select counts in characters, so this length puts the caret just past the last letter; the
    // size in bytes would be larger.
    const int length = int(CodePoints(Legend).size());
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a letter typed at the start", [&] { Select(box, 0); Type(box, "ж"); }},
        {"a letter typed in the middle", [&] { Select(box, 40); Type(box, "x"); }},
        {"Enter at the end", [&] { Select(box, length); Enter(Form1); }},
        {"a character taken out with Backspace", [&] { Select(box, 20); Backspace(box); }},
        {"select all and delete", [&] { SelectAll(box); Backspace(box); }},
        {"a paste of other text", [&] { SelectAll(box); Paste(box, "чужой текст"); }},
        {"a screen reader's edit", [&] { ReaderEdit(box, "другое"); }},
    };
    // The edits share one box, so each starts from the legend that the tick before it restored.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        e.edit();
        // Without this check an edit that did nothing would pass the comparison after the tick.
        ASSERT_NE(Box().Held(), Legend);
        const int writes = Box().TextWrites();
        Tick();
        EXPECT_EQ(Box().Held(), Legend);
        EXPECT_EQ(Form1->RichEdit1->Text(), Legend);
        EXPECT_EQ(Box().TextWrites(), writes + 1) << "the tick rewrote the box once";
        Advance(10 * vcl::MinTimerInterval);
        EXPECT_EQ(Box().TextWrites(), writes + 1) << "the restored box is left alone";
    }
}

// The clock does not move between the letter and the Backspace, so the tick finds the legend
// whole. The caret goes from 77 to 78 and back, and a rewrite would show in the write count.
TEST_F(HeadlessLegend, ALetterTypedAndDeletedBeforeATickLeavesNothingToRewrite)
{
    Start();
    ASSERT_TRUE(Select(Form1->RichEdit1, 77));
    ASSERT_TRUE(Type(Form1->RichEdit1, "ю"));
    ASSERT_TRUE(Backspace(Form1->RichEdit1));
    ASSERT_EQ(Box().Held(), Legend);
    const int writes = Box().TextWrites();
    Advance(10 * vcl::MinTimerInterval);
    EXPECT_EQ(Box().TextWrites(), writes);
    EXPECT_EQ(Box().SelStart(), 77);
    EXPECT_EQ(Form1->RichEdit1->Text(), Legend);
}

TEST_F(HeadlessLegend, TheCloseButtonEndsTheMessageLoop)
{
    Start();
    ASSERT_FALSE(Application->Terminated());
    // The press is queued beforehand because Run does not return until the loop has ended.
    Queue([] { EXPECT_TRUE(CloseButton(Form1)); });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(PeerOf<FormPeer>(Form1).Shown()) << "the window stays up until the program ends";
}

} // namespace
