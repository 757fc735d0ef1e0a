// Playback on the manual clock: scripts of clicks and slider moves at given
// times, and the exact times at which the cells stepped.
#include <QApplication>

#include <cstdint>
#include <ostream>
#include <vector>

#include "KeeperFixture.h"
#include "KeeperState.h"
#include "SettingsDriver.h"

using namespace testing_support;

namespace {

// The things a script can do at a given time; Do() carries them out.
enum class TAct {
    Start,    // a click on "Start"
    Stop,     // a click on "Stop"
    Sliders,  // upper and lower slider dragged to a, b
    Exit,     // the settings window left through "Выход"
    TaskBook, // the task book open for a ms, then closed
};

// One line of a script. What a and b mean depends on act: the upper and lower slider positions for
// Sliders, the milliseconds the window stays open in a for TaskBook, and nothing for the rest.
// Events with the same time run in the order listed, so a script can set the sliders and then
// press Start, both at 0.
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

// One observed change of the current cell, at a time counted like TEvent's. RunUntil() records
// direction 0 for a jump that is neither one cell on nor one back, which matches no expected step.
struct TStep {
    int at;
    int direction; // +1 Next, -1 Previous
    bool operator==(const TStep&) const = default;
};

// GoogleTest finds this by argument type, so a failed comparison lists steps as F50 or B30, close
// to the way the tables spell them.
void PrintTo(const TStep& s, std::ostream* os) { *os << (s.direction > 0 ? "F" : s.direction < 0 ? "B" : "?") << s.at; }

TStep F(int at) { return {at, +1}; }
TStep B(int at) { return {at, -1}; }

// Playback as the three timers show it. Waiting means the controller runs but neither step timer
// does, as after Start with equal sliders.
enum class TState { Stopped, Waiting, Forwards, Backwards };

void PrintTo(TState s, std::ostream* os)
{
    // Indexed by the enum's value, so the names must keep the order of TState.
    const char* names[] = {"stopped", "waiting", "forwards", "backwards"};
    *os << names[int(s)];
}

class Playback : public KeeperTest {
protected:
    void SetUp() override
    {
        KeeperTest::SetUp();
        Start();
        OpenSettings();
        // Read last, so that time spent on starting up and opening the settings does not count in
        // a script.
        t0_ = testing_support::Clock().NowUs() / 1000;
    }
    // Gives each table row a fresh program and a new time zero within one test. SetUp() resets
    // t0_, but the two vectors belong to the fixture object and would carry over from the row
    // before.
    void Restart()
    {
        KeeperTest::TearDown();
        SetUp();
        steps_.clear();
        pending_.clear();
    }

    // Milliseconds since the script began.
    int Now() const { return int(testing_support::Clock().NowUs() / 1000 - t0_); }

    static TState State()
    {
        const bool controller = Form2->Timer2->Enabled();
        const bool forwards = Form1->Timer4->Enabled(), backwards = Form1->Timer5->Enabled();
        if (!controller) return TState::Stopped;
        return forwards ? TState::Forwards : backwards ? TState::Backwards : TState::Waiting;
    }

    // Moves time on a millisecond at a time, doing each event when its time
    // comes and noting every change of the current cell.
    void RunUntil(int end)
    {
        // An event due exactly at end is not reached by this loop.
        while (Now() < end) {
            // Only the front is looked at, so scripts must be in time order.
            while (!pending_.empty() && pending_.front().at <= Now()) {
                const TEvent e = pending_.front();
                // Removed before it is done, and worked on as a copy: a TaskBook event calls
                // RunUntil() again from inside Do(), and that inner run must find only the events
                // still to come.
                pending_.erase(pending_.begin());
                Do(e);
            }
            // A task book event moves the clock itself, for instance from 55 to 115, so the end
            // may already have been reached.
            if (Now() >= end) break;
            // Read after the events are done, so a step is counted only when it comes from the
            // passing of time.
            const int before = Cells.CurrentCell;
            Advance(1);
            const int after = Cells.CurrentCell;
            // Cells run from 1 to 6 and wrap. From 6 to 1, 6 % 6 + 1 is 1, the new cell: forwards.
            // From 1 to 6 the same sum on the new cell gives the old one: backwards.
            if (after != before) steps_.push_back({Now(), after == before % 6 + 1 ? +1 : before == after % 6 + 1 ? -1 : 0});
            // Between ticks the step timers never run together, nor without
            // the controller.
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
            Press(e.act == TAct::Start ? Form2->Button4 : Form2->Button3);
            // Whatever playback was doing, the off-screen window comes to the front.
            EXPECT_EQ(QApplication::activeWindow(), W(Form4)) << "at " << Now();
            break;
        case TAct::Sliders:
            Slide(Form2->TrackBar1, e.a);
            Slide(Form2->TrackBar2, e.b);
            break;
        case TAct::Exit:
            HoverClick(Form2, Form2->BitBtn3->Left() + 40, Form2->BitBtn3->Top() + 15);
            Pump();
            EXPECT_FALSE(Form2->Visible());
            break;
        case TAct::TaskBook: {
            const int until = e.at + e.a;
            // Queued before the click because the window is modal: the script has to go on while
            // it is open, and this closure is also what closes it. Steps due in that time are
            // noted by the inner run.
            Queue([this, until] {
                EXPECT_TRUE(Form3->Modal());
                RunUntil(until);
                Form3->Close();
            });
            // The main window's task book button, clicked where it is.
            MouseClick(Form1->Button6, Form1->Button6->Width() / 2, Form1->Button6->Height() / 2);
            Pump();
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
    // With another tick length the first steps would shift, since each expected time includes the
    // wait for a controller tick.
    static_assert(vcl::MinTimerInterval == 10, "the times below count controller ticks of 10 ms");
    // With d as lower minus upper, the period is 20 ms times |d|, and the sign gives the
    // direction. Sliders 2 and 5 set at 55 are seen by the tick at 60; d = 3 makes 60 ms, so steps
    // come at 120 and 180. Ticks count from Start: pressed at 63, the first is at 73, and d = 1
    // steps at 93 and 113.
    const struct {
        const char* what;
        std::vector<TEvent> script;
        int until;
        std::vector<TStep> steps;
        TState end;
    } rows[] = {
        {"both sliders at 1: nothing moves", {StartAt(0)}, 300, {}, TState::Waiting},
        {"d = 1 seen by the tick at 30: every 20 ms from 50",
         {StartAt(0), SlidersAt(25, 1, 2)}, 115, {F(50), F(70), F(90), F(110)}, TState::Forwards},
        {"d = 2 set before Start: every 40 ms after the first tick",
         {SlidersAt(0, 1, 3), StartAt(0)}, 140, {F(50), F(90), F(130)}, TState::Forwards},
        {"d = -19: backwards every 380 ms", {SlidersAt(0, 20, 1), StartAt(0)}, 800, {B(390), B(770)}, TState::Backwards},
        {"d = 19: forwards every 380 ms", {SlidersAt(0, 1, 20), StartAt(0)}, 800, {F(390), F(770)}, TState::Forwards},
        {"forwards to backwards: no step at the switch, the next a full period later",
         {SlidersAt(0, 1, 2), StartAt(0), SlidersAt(75, 3, 2)}, 145, {F(30), F(50), F(70), B(100), B(120), B(140)},
         TState::Backwards},
        {"backwards to forwards at a new pace",
         {SlidersAt(0, 2, 1), StartAt(0), SlidersAt(55, 2, 5)}, 185, {B(30), B(50), F(120), F(180)}, TState::Forwards},
        {"a new interval restarts the period at the tick",
         {SlidersAt(0, 1, 2), StartAt(0), SlidersAt(75, 1, 4)}, 205, {F(30), F(50), F(70), F(140), F(200)},
         TState::Forwards},
        {"equal sliders keep the direction and the pace",
         {SlidersAt(0, 1, 3), StartAt(0), SlidersAt(95, 3, 3)}, 215, {F(50), F(90), F(130), F(170), F(210)},
         TState::Forwards},
        {"equal sliders keep going backwards",
         {SlidersAt(0, 4, 1), StartAt(0), SlidersAt(135, 1, 1)}, 255, {B(70), B(130), B(190), B(250)}, TState::Backwards},
        {"Start while running keeps the phase",
         {SlidersAt(0, 1, 3), StartAt(0), StartAt(65)}, 175, {F(50), F(90), F(130), F(170)}, TState::Forwards},
        {"Stop ends it at once", {SlidersAt(0, 2, 1), StartAt(0), StopAt(69)}, 300, {B(30), B(50)}, TState::Stopped},
        {"Stop, then Start with equal sliders: nothing moves",
         {SlidersAt(0, 1, 2), StartAt(0), StopAt(55), SlidersAt(60, 2, 2), StartAt(65)}, 400, {F(30), F(50)},
         TState::Waiting},
        {"Stop, then Start apart: the first step a full period after the first tick",
         {SlidersAt(0, 1, 2), StartAt(0), StopAt(55), StartAt(63)}, 115, {F(30), F(50), F(93), F(113)}, TState::Forwards},
        {"sliders moved while stopped, and Stop while stopped, do nothing until Start",
         {SlidersAt(0, 1, 5), StopAt(100), StartAt(200)}, 375, {F(290), F(370)}, TState::Forwards},
        {"leaving the settings window does not stop it",
         {SlidersAt(0, 1, 2), StartAt(0), ExitAt(55)}, 115, {F(30), F(50), F(70), F(90), F(110)}, TState::Forwards},
        {"the task book open does not stop it",
         {SlidersAt(0, 2, 1), StartAt(0), TaskBookAt(55, 60)}, 155, {B(30), B(50), B(70), B(90), B(110), B(130), B(150)},
         TState::Backwards},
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
    // The flags stand in the order AutoAccept, AutoView, FastCopy. In the AutoAccept row the first
    // step stores the typed text in cell 1 and empties the editor; the next two store that empty
    // text in cells 2 and 3, and cell 4 is reached untouched.
    const struct {
        const char* what;
        TKeeper before;
        int upper, lower, steps;
        TKeeper after;
    } rows[] = {
        {"AutoView shows each cell reached", {Filled, 1, {0, 1, 0}, ""}, 1, 2, 3,
         {Filled, 4, {0, 1, 0}, "четыре"}},
        {"backwards, wrapping from 1 to 6", {Filled, 1, {0, 1, 0}, "набрано"}, 2, 1, 2,
         {Filled, 5, {0, 1, 0}, "пять"}},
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
        // Comes after Restart(), which starts the program anew, and before Start is pressed, so
        // the first step already works on this state.
        Load(row.before);
        Slide(Form2->TrackBar1, row.upper);
        Slide(Form2->TrackBar2, row.lower);
        Press(Form2->Button4);
        // Ends at the wanted number of steps, or after about a second if playback stalls, so that
        // a failure shows as a wrong count and not as a hang.
        for (int ms = 0; ms < 1000 && int(steps_.size()) < row.steps; ms = Now()) {
            const int before = Cells.CurrentCell;
            Advance(1);
            // Only the count matters here, so the direction is left 0; the final cell in the row's
            // after state shows which way it went.
            if (Cells.CurrentCell != before) steps_.push_back({Now(), 0});
        }
        // Stopped before the comparison, so no further step can change what is compared.
        Press(Form2->Button3);
        EXPECT_EQ(int(steps_.size()), row.steps);
        EXPECT_EQ(Keeper(), row.after);
    }
}

} // namespace
