// zelmora with sleeping timers against zelmora ticking at every period: a long
// random session of a person's input, played twice from one seed, must write
// the same values into the same controls at the same virtual times; and the
// status word is never painted "пуста" while the current cell is filled.
#include <QEvent>
#include <QLabel>
#include <QObject>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "KeeperFixture.h"
#include "KeeperState.h"
#include "SettingsDriver.h"
#include "TextInput.h"
#include "WindowSystem.h"

using namespace testing_support;

namespace {

// Client-area points of the task book (see test_taskbook.cpp).
const QPoint TaskBookRun(171, 31);
const QPoint TaskBookExit(48, 87);

class SessionTest : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        Start();
    }
    void TearDown() override
    {
        AppScheduler().OnWrite = nullptr;
        AppScheduler().SetSleeping(true);
        KeeperTest::TearDown();
    }
    void Restart()
    {
        TearDown();
        SetUp();
    }
};

// Pointer onto a picture button's base, click on the twin that shows.
void PressFace(TForm* form, const TControl* base) { HoverClick(form, CentreInWindow(base).x(), CentreInWindow(base).y()); }

// What every window shows and what the store holds.
std::string Snapshot()
{
    std::ostringstream s;
    for (TForm* form : std::initializer_list<TForm*>{Form1, Form2, Form3, Form4, Form5}) {
        s << form->Name() << (form->Visible() ? " shown" : " hidden") << (W(form)->isVisible() ? "" : " (widget hidden)")
          << '\n';
        for (TComponent* c : form->Components()) {
            s << "  " << c->Name();
            if (auto* t = dynamic_cast<TTimer*>(c)) s << " timer " << t->Interval() << (t->Enabled() ? " on" : " off");
            if (auto* control = dynamic_cast<TControl*>(c)) {
                s << (control->Visible() ? " visible" : " hidden") << (control->Enabled() ? "" : " disabled") << " \""
                  << control->Text() << '"';
                if (auto* label = qobject_cast<QLabel*>(W(control))) s << " shows \"" << label->text().toStdString() << '"';
            }
            if (auto* r = dynamic_cast<TRadioButton*>(c)) s << (r->Checked() ? " checked" : "");
            if (auto* b = dynamic_cast<TTrackBar*>(c)) s << " at " << b->Position();
            if (auto* n = dynamic_cast<TTabbedNotebook*>(c)) s << " page " << n->PageIndex();
            s << '\n';
        }
    }
    const TKeeper keeper = Keeper();
    s << "cells";
    for (const auto& c : keeper.Cells) s << " \"" << c << '"';
    s << " current " << keeper.Current << " modes " << ModeDigits(keeper.Flags) << Cells.Viewing << " step " << PlayStep
      << " action " << ActionNumber << '\n';
    return s.str();
}

struct TRecord {
    std::vector<std::string> lines; // writes and checkpoints, in order
    std::uint64_t ticks = 0;
};

// A person's session, drawn from the seed: typing, faces, the settings window
// with its modes, clearing, sliders and playback, the task book, the
// confirmation dialog, and time passing between them.
class Session {
public:
    Session(unsigned seed, TRecord& record) : rng_(seed), record_(record) {}

    void Play(int actions)
    {
        for (int i = 0; i < actions; ++i) {
            Act();
            if (i % 25 == 24) Checkpoint(i);
        }
        Checkpoint(actions);
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    void Wait() { Advance(1 + Pick(Pick(4) == 0 ? 400 : 40)); }
    void Checkpoint(int i) { record_.lines.push_back("checkpoint " + std::to_string(i) + "\n" + Snapshot()); }

    std::string SomeText()
    {
        static const char* const texts[] = {"а", "Привет", "x", "12", "中文", " ", "ёж 😀", "z"};
        return texts[Pick(8)];
    }

    void Act()
    {
        switch (Pick(16)) {
        case 0:
        case 1:
        case 2:
            Wait();
            break;
        case 3:
            Type(Form1->RichEdit1, SomeText());
            break;
        case 4: {
            TBitBtn* const faces[] = {Form1->BitBtn2, Form1->BitBtn1, Form1->BitBtn3, Form1->BitBtn7};
            PressFace(Form1, faces[Pick(4)]);
            break;
        }
        case 5:
            // Over the bare window or a face: the twins come and go.
            if (Pick(2))
                MouseMove(Form1, 280, 190);
            else
                MouseMove(Form1, CentreInWindow(Form1->BitBtn3).x(), CentreInWindow(Form1->BitBtn3).y());
            break;
        case 6:
            // The number box, which the fast timer puts right again.
            Type(Form1->RichEdit2, std::to_string(Pick(10)));
            break;
        case 7:
        case 8:
        case 9:
            Settings();
            break;
        case 10:
            TaskBook();
            break;
        case 11:
            Question();
            break;
        default:
            Wait();
            break;
        }
    }

    void Settings()
    {
        if (!Form2->Visible()) {
            PressFace(Form1, Form1->BitBtn11);
            return;
        }
        switch (Pick(9)) {
        case 0:
            ShowPage(Pick(4));
            break;
        case 1: {
            TRadioButton* const radios[] = {Form2->RadioButton1, Form2->RadioButton2, Form2->RadioButton3,
                                            Form2->RadioButton4, Form2->RadioButton5, Form2->RadioButton6,
                                            Form2->RadioButton7, Form2->RadioButton8, Form2->RadioButton10};
            TRadioButton* r = radios[Pick(9)];
            if (r->Parent()->Visible() || r->Parent() != Form2->GroupBox3) Press(r);
            break;
        }
        case 2:
            Press(Form2->BitBtn1); // apply the modes
            break;
        case 3:
            Press(Form2->Button1); // clear
            break;
        case 4:
            Slide(Pick(2) ? Form2->TrackBar1 : Form2->TrackBar2, 1 + Pick(4));
            break;
        case 5:
            Press(Form2->Button4); // Start
            break;
        case 6:
            Press(Form2->Button3); // Stop
            break;
        case 7:
            if (Form2->TabbedNotebook1->PageIndex() == 3) {
                Type(Form2->RichEdit1, SomeText());
            }
            break;
        case 8:
            PressFace(Form2, Form2->BitBtn3); // leave
            break;
        }
    }

    void TaskBook()
    {
        static const char* const numbers[] = {"10", "20", "30", "40", "44", "15", "351", "352", "21"};
        Queue([this] {
            Pump();
            if (!Form3->Modal()) return;
            for (int n = Pick(4); n >= 0 && ModalOpen(Form3); --n) {
                Wait();
                MouseClick(Form3->Edit1, 12, 10);
                Key(Form3->Edit1, Qt::Key_End);
                Type(Form3->Edit1, numbers[Pick(9)]);
                HoverClick(Form3, TaskBookRun.x(), TaskBookRun.y());
                Pump();
            }
            if (ModalOpen(Form3)) HoverClick(Form3, TaskBookExit.x(), TaskBookExit.y());
            if (ModalOpen(Form3)) Form3->Close();
        });
        MouseClick(Form1->Button6, 32, 12);
        Pump();
    }

    void Question()
    {
        TButton* const openers[] = {Form1->Button7, Form1->Button8, Form1->Button9};
        const bool ok = Pick(3) != 0;
        Queue([this, ok] {
            Pump();
            if (!Form5->Modal()) return;
            Wait();
            MouseClick(ok ? Form5->BitBtn1 : Form5->BitBtn2, 40, 15);
            if (ModalOpen(Form5)) Form5->Close();
        });
        MouseClick(openers[Pick(3)], 15, 12);
        Pump();
    }

    std::mt19937 rng_;
    TRecord& record_;
};

TRecord PlaySession(unsigned seed, int actions, bool sleeping)
{
    TRecord record;
    AppScheduler().SetSleeping(sleeping);
    const std::int64_t t0 = testing_support::Clock().NowUs();
    AppScheduler().OnWrite = [&record, t0](const TComponent* who, const char* what, const std::string& value) {
        const TComponent* owner = who ? who->Owner() : nullptr;
        std::ostringstream line;
        line << (testing_support::Clock().NowUs() - t0) << "us " << (owner ? owner->Name() + "." : "")
             << (who ? who->Name() : "") << ' ' << what << " = " << value;
        record.lines.push_back(line.str());
    };
    const std::uint64_t ticks0 = AppScheduler().Ticks();
    Session(seed, record).Play(actions);
    record.ticks = AppScheduler().Ticks() - ticks0;
    AppScheduler().OnWrite = nullptr;
    return record;
}

// The first difference with some lines before it, instead of thousands of lines.
::testing::AssertionResult SameRecord(const TRecord& asleep, const TRecord& ticking)
{
    const auto& a = asleep.lines;
    const auto& b = ticking.lines;
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "the runs part after " << i << " of " << a.size() << " / " << b.size() << " lines";
    for (size_t k = i >= 5 ? i - 5 : 0; k < i; ++k) failure << "\n  both:     " << a[k];
    failure << "\n  sleeping: " << (i < a.size() ? a[i] : "(end)");
    failure << "\n  ticking:  " << (i < b.size() ? b[i] : "(end)");
    return failure;
}

TEST_F(SessionTest, SleepingTimersWriteWhatTimersTickingAtEveryPeriodWrite)
{
    ShownErrors errors;
    for (unsigned seed : {20260101u, 7u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        TRecord asleep;
        {
            const RealSleep sleep; // counted as the programs run
            asleep = PlaySession(seed, 400, true);
        }
        Restart();
        const TRecord ticking = PlaySession(seed, 400, false);
        Restart();
        EXPECT_TRUE(SameRecord(asleep, ticking));
        // The session did things: playback stepped, the status word changed.
        const auto has = [&](const char* what) {
            return std::any_of(ticking.lines.begin(), ticking.lines.end(),
                               [&](const std::string& l) { return l.find(what) != std::string::npos; });
        };
        EXPECT_TRUE(has("Form1.BitBtn5 OnClick")) << "no step, no Next";
        EXPECT_TRUE(has("Form1.Label2 Text = заполнена"));
        EXPECT_TRUE(has("Form3 ShowModal"));
        EXPECT_TRUE(has("Form5 ShowModal"));
        EXPECT_TRUE(has("Form2.Timer2 Enabled = 1"));
        // And the sleeping run slept.
        EXPECT_LT(asleep.ticks * 2, ticking.ticks) << asleep.ticks << " ticks against " << ticking.ticks;
    }
}

// Records the status word's text at every paint.
class PaintLog : public QObject {
public:
    std::vector<std::pair<std::string, bool>> paints; // the text, the current cell filled then
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::Paint)
            paints.emplace_back(static_cast<QLabel*>(W(Form1->Label2))->text().toStdString(),
                                !Cells.CellText[Cells.CurrentCell].empty());
        return false;
    }
};

TEST_F(SessionTest, TheStatusWordIsNeverPaintedEmptyWhileTheCellIsFilled)
{
    PaintLog log;
    W(Form1->Label2)->installEventFilter(&log);
    std::vector<std::string> writes;
    Form1->Label2->OnChange = [&](TObject*) { writes.push_back(Form1->Label2->Caption()); };

    for (bool sleeping : {true, false}) {
        SCOPED_TRACE(sleeping ? "sleeping timers" : "timers ticking at every period");
        AppScheduler().SetSleeping(sleeping);
        Advance(200);
        ASSERT_EQ(Form1->Label2->Caption(), "пуста");
        log.paints.clear();
        writes.clear();
        Type(Form1->RichEdit1, "Текст");
        PressFace(Form1, Form1->BitBtn7);
        ASSERT_FALSE(Cells.CellText[Cells.CurrentCell].empty());
        for (int ms = 0; ms < 1000; ++ms) Advance(1);
        // Each slow tick still writes "пуста", and the fast one puts the word back.
        EXPECT_EQ(writes.size(), 21u);
        EXPECT_EQ(writes.at(0), "заполнена");
        for (size_t i = 1; i + 1 < writes.size(); i += 2) {
            EXPECT_EQ(writes[i], "пуста");
            EXPECT_EQ(writes[i + 1], "заполнена");
        }
        // Emptied again, the cell reads "пуста" from the next slow tick on.
        PressFace(Form1, Form1->BitBtn7);
        ASSERT_TRUE(Cells.CellText[Cells.CurrentCell].empty());
        Advance(200);

        // Once the word showed "заполнена", "пуста" is painted only after the
        // cell was emptied.
        bool shownFilled = false, shownEmptied = false;
        for (const auto& [text, filled] : log.paints) {
            shownFilled = shownFilled || (filled && text == "заполнена");
            shownEmptied = shownEmptied || (!filled && text == "пуста");
            EXPECT_FALSE(shownFilled && filled && text == "пуста") << "painted \"пуста\" on a filled cell";
        }
        EXPECT_TRUE(shownFilled) << "no paint showed the filled cell";
        EXPECT_TRUE(shownEmptied) << "no paint showed the emptied cell";
    }
    W(Form1->Label2)->removeEventFilter(&log);
}

} // namespace
