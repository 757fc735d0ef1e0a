// The class library's contract on the tests' own back end, with no toolkit:
// timers on the manual clock and idle timers that sleep, exceptions reaching
// the error display, modal windows, the text setter's rules, the input rules
// of the funnels, keys and focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "HeadlessFixture.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TabNotBk.h"
#include "TimerScript.h"

using namespace vcl;
using namespace headless;

namespace {

std::int64_t NowMs() { return headless::Clock().NowUs() / 1000; }

int Characters(const std::string& s)
{
    // Counts the bytes that are not of the form 10xxxxxx, which is one per code point. "a😀" is 61
    // F0 9F 98 80 and gives 2, for 61 and F0. An emoji with a skin tone counts as two.
    int n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Timers -----------------------------------------------------------------------------------

TEST(HeadlessTimers, FollowTheirScriptOnTheManualClock)
{
    timer_script::TickingAlways ticking;
    // Play gets the clock and Advance as arguments, so the script itself knows nothing of this
    // back end; its result is compared with the ticks written in the row.
    for (const timer_script::TimerCase& row : timer_script::kTimerCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(timer_script::Play(row, headless::Clock(), Advance), row.ticks);
    }
}

// A jump of the clock runs every tick on the way, each at its own time.
TEST(HeadlessTimers, OneLongAdvanceTicksAsManyShortOnesDo)
{
    timer_script::TickingAlways ticking;
    // The same 1000 ms are covered in strides of different length, and the expected log does not
    // depend on the stride. A back end that ran one tick per Advance, or stamped ticks with the
    // time at the end of the jump, would fail at the larger strides.
    for (const int step : {1, 7, 10, 33, 1000}) {
        SCOPED_TRACE(step);
        const std::int64_t t0 = NowMs();
        std::vector<std::int64_t> at;
        TTimer slow(nullptr), fast(nullptr);
        slow.SetInterval(45);
        fast.SetInterval(1);
        // The slow timer logs its times negated, so one list keeps both the times and the order of
        // the two timers. At 90 ms, where both are due, the list must hold -90 and then 90.
        slow.OnTimer = [&](TObject*) { at.push_back(-(NowMs() - t0)); };
        fast.OnTimer = [&](TObject*) { at.push_back(NowMs() - t0); };
        // The last stride is cut so that the total is exactly 1000: with 33, thirty strides reach
        // 990 and the last one is 10.
        for (int done = 0; done < 1000; done += step) Advance(std::min(step, 1000 - done));
        std::vector<std::int64_t> want;
        // The fast timer asked for 1 ms but is expected at multiples of 10, the library's minimum
        // interval.
        for (int ms = 1; ms <= 1000; ++ms) {
            if (ms % 45 == 0) want.push_back(-ms); // created first: first at a tie
            if (ms % 10 == 0) want.push_back(ms);
        }
        EXPECT_EQ(at, want);
    }
}

class HeadlessVcl : public FormTest {};

// ShowModal blocks until the window closes, so the body is queued first and runs inside the modal
// loop. Advancing 100 ms there must give the 20 ms timer its ticks at 20, 40, 60, 80 and 100. The
// starting value -1 tells a body that never ran from one that saw no ticks.
TEST_F(HeadlessVcl, TimersTickInsideAModalLoop)
{
    auto* timer = new TTimer(form);
    timer->SetInterval(20);
    auto* count = Put<TLabel>(form, 8, 8, 50, 20);
    int ticks = 0, ticksInside = -1;
    bool modalInside = false;
    // Each tick shows something new, so none of them is idle.
    timer->OnTimer = [&](TObject*) { count->SetCaption(std::to_string(++ticks)); };
    Queue([&] {
        modalInside = form->Modal();
        Advance(100);
        ticksInside = ticks;
        form->Close();
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_TRUE(modalInside);
    EXPECT_EQ(ticksInside, 5);
}

// Idle timers sleep ----------------------------------------------------------------------------

// Sleepers really sleep while one of these lives: for the tests of sleeping
// itself. Everywhere else they tick under verification.
struct RealSleep {
    // The previous setting is remembered and put back rather than simply switched on, so the
    // object leaves the shared scheduler as it found it. Copying is deleted because a second
    // destructor would write the saved setting back at another time.
    RealSleep() : verifying(AppScheduler().Verifying()) { AppScheduler().SetVerifying(false); }
    ~RealSleep() { AppScheduler().SetVerifying(verifying); }
    RealSleep(const RealSleep&) = delete;
    RealSleep& operator=(const RealSleep&) = delete;
    bool verifying;
};

struct SleepTimer {
    // Milliseconds, as handed to SetInterval. A value of 1 is raised to the minimum, which is why
    // the fast timers in the table first tick at 10.
    unsigned interval;
    // 'k' writes "k" into its label, 'n' its own tick count, 'c' copies the
    // next timer's label, 'e' and 'f' write "empty" and "full" into the
    // shared status label.
    char does;
};

struct SleepEvent {
    // Milliseconds from the start of the run. The event comes after the ticks of that millisecond,
    // so an event at 300 is too late for a phase point at 300.
    int at;
    // 'c' a click on a button, 'w' a new caption from code, 'u' the same
    // caption written again, 't' a character typed into a box.
    char what;
};

// One script for PlaySleepCase. The tick list describes the run with sleeping on; the run with
// sleeping off has no list of its own and is compared through its label writes and the number of
// its handler runs.
struct SleepCase {
    const char* name;
    std::vector<SleepTimer> timers;
    std::vector<SleepEvent> events;
    // Length of the run in milliseconds, with the last one included.
    int until;
    const char* ticks; // "timer@ms" with sleeping timers, in firing order
    bool allAsleep;    // at the end
};

// A timer sleeps after a tick that wrote nothing. At 70 ms the 'k' timer writes "k", at 140 it
// finds "k" already there and sleeps; a click at 200 wakes it for its next phase point, 210, not
// for 270. A fast timer confirms within the same instant, hence "0@10 0@10". In the 'f' and 'e'
// rows the slow timer writes "empty" at 100, the fast one answers "full" at 100 and then ticks
// once more to find nothing left to do.
const SleepCase kSleepCases[] = {
    {"an idle timer sleeps after a tick that wrote nothing", {{1, 'k'}}, {}, 300, "0@10 0@10", true},
    {"a click wakes it, and it ticks in phase", {{70, 'k'}}, {{200, 'c'}}, 400, "0@70 0@140 0@210", true},
    {"typing wakes it", {{70, 'k'}}, {{200, 't'}}, 400, "0@70 0@140 0@210", true},
    {"a write from code wakes it, an unchanged one does not", {{70, 'k'}}, {{160, 'u'}, {250, 'w'}}, 400,
     "0@70 0@140 0@280", true},
    {"a paced timer keeps its phase across sleep", {{100, 'k'}}, {{250, 'c'}, {730, 'c'}}, 900,
     "0@100 0@200 0@300 0@800", true},
    {"a phase point already past when the event comes is not ticked", {{100, 'k'}}, {{300, 'c'}}, 500,
     "0@100 0@200 0@400", true},
    {"a tick that writes keeps its timer awake", {{70, 'n'}}, {}, 300, "0@70 0@140 0@210 0@280", false},
    {"a sleeper due at the writer's instant and after it ticks then", {{100, 'n'}, {50, 'c'}}, {}, 300,
     "1@50 0@100 1@100 0@200 1@200 0@300 1@300", false},
    {"a sleeper due at the writer's instant and before it waits a period", {{50, 'c'}, {100, 'n'}}, {}, 300,
     "0@50 1@100 0@150 0@200 1@200 0@250 0@300 1@300", false},
    {"a timer woken by a paced writer sleeps on when its try would write nothing", {{20, 'n'}, {100, 'k'}}, {},
     300, "0@20 0@40 0@60 0@80 0@100 1@100 0@120 0@140 0@160 0@180 0@200 1@200 0@220 0@240 0@260 0@280 0@300 1@300",
     false},
    {"the fast correction of a slow write comes in the same instant", {{1, 'f'}, {100, 'e'}}, {}, 300,
     "0@10 0@10 1@100 0@100 0@100 1@200 0@200 0@200 1@300 0@300 0@300", false},
    {"settling reaches a fast timer created after the writer", {{100, 'e'}, {1, 'f'}}, {}, 200,
     "1@10 1@10 0@100 1@100 1@100 0@200 1@200 1@200", false},
};

// What one run leaves behind for comparison. The writes are the measure of equality between a
// sleeping and an always ticking run, while the tick strings of the two may differ.
struct SleepRun {
    std::string ticks;
    std::vector<std::string> writes; // the labels' writes, "ms label=value"
    std::uint64_t handlerRuns = 0;
    bool allAsleep = false;
};

// Builds fresh labels, a button, a box and the row's timers on the given form, plays the events
// millisecond by millisecond and takes everything down again. The form stays the caller's, so the
// same row can be played twice on it, with sleeping on and off.
SleepRun PlaySleepCase(TForm* form, const SleepCase& row, bool sleeping)
{
    AppScheduler().SetSleeping(sleeping);
    SleepRun run;
    const std::int64_t t0 = NowMs();
    // Holds the start time by value, so the handlers can keep copies of it and every logged time
    // counts from the start of this run.
    auto ms = [t0] { return std::to_string(NowMs() - t0); };
    auto* status = Put<TLabel>(form, 200, 8, 100, 20);
    status->SetName("status");
    auto* other = Put<TLabel>(form, 200, 40, 100, 20);
    other->SetName("other");
    auto* button = Put<TButton>(form, 200, 70, 75, 25);
    auto* box = Put<TEdit>(form, 200, 100, 75, 25);
    std::vector<TLabel*> labels;
    std::vector<std::unique_ptr<TTimer>> timers;
    for (const SleepTimer& st : row.timers) {
        const std::size_t i = timers.size();
        labels.push_back(Put<TLabel>(form, 8, 8 + 24 * int(i), 100, 20));
        labels.back()->SetName("label" + std::to_string(i));
        auto t = std::make_unique<TTimer>(nullptr);
        t->SetInterval(st.interval);
        // labels is captured by reference because it is still growing: a 'c' handler reads the
        // label of the next timer, which may not exist yet at this point. The index, the action
        // and the count are kept per timer, and mutable lets the handler raise its own count.
        t->OnTimer = [&run, &labels, status, ms, i, does = st.does, count = 0](TObject*) mutable {
            // A try is no tick: it logs nothing and counts nothing.
            if (!AppScheduler().Trying()) {
                run.ticks += (run.ticks.empty() ? "" : " ") + std::to_string(i) + "@" + ms();
                ++count;
            }
            switch (does) {
            case 'k': labels[i]->SetCaption("k"); break;
            case 'n': labels[i]->SetCaption(std::to_string(count)); break;
            // The modulo takes the last timer round to the first label, so with two timers, timer
            // 1 copies label 0.
            case 'c': labels[i]->SetCaption(labels[(i + 1) % labels.size()]->Caption()); break;
            case 'e': status->SetCaption("empty"); break;
            case 'f': status->SetCaption("full"); break;
            default: break;
            }
        };
        timers.push_back(std::move(t));
    }
    form->Show();
    // Installed after Show, so the window's opening is not logged. The filter keeps text writes of
    // labels and drops those of the button and the box, whose text a typed character changes.
    AppScheduler().OnWrite = [&](const TComponent* who, const char* what, const std::string& value) {
        if (dynamic_cast<const TLabel*>(who) && std::string(what) == "Text")
            run.writes.push_back(ms() + " " + who->Name() + "=" + value);
    };
    // The scheduler's counter runs on from one case to the next, so this run is measured as a
    // difference.
    const std::uint64_t ticks0 = AppScheduler().Ticks();
    int written = 0;
    // The clock moves first and the events follow. A click at 200 therefore finds the timers
    // already run up to 200, and a timer it wakes can tick at 201 at the earliest.
    for (int now = 1; now <= row.until; ++now) {
        Advance(1);
        for (const SleepEvent& e : row.events) {
            if (e.at != now) continue;
            if (e.what == 'c') {
                EXPECT_TRUE(Click(button));
            }
            if (e.what == 't') {
                EXPECT_TRUE(Type(box, "t"));
            }
            if (e.what == 'w') other->SetCaption("w" + std::to_string(++written));
            // Writes the caption the label already has. No change results, so this must not wake a
            // sleeper; the table expects the tick at 280 after the write at 250 and none at 210
            // after this one at 160.
            if (e.what == 'u') other->SetCaption(other->Caption());
        }
    }
    run.handlerRuns = AppScheduler().Ticks() - ticks0;
    // A negative due time means that nothing is scheduled. It has to be read while the timers
    // still exist, since without timers the answer would say nothing about sleep.
    run.allAsleep = AppScheduler().NextDueUs() < 0;
    // The hook refers to locals of this function, so it has to be gone before they are.
    AppScheduler().OnWrite = nullptr;
    AppScheduler().SetSleeping(true);
    // The timers go before the labels, because their handlers write into the labels.
    timers.clear();
    for (TLabel* l : labels) delete l;
    delete status;
    delete other;
    delete button;
    delete box;
    return run;
}

// Each row is played twice. The sleeping run must match the row's ticks, and both runs must leave
// the same label writes at the same times, which shows that the skipped ticks would have changed
// nothing. Fewer handler runs are demanded only of rows that end with all timers asleep; the rest
// may come out equal.
TEST_F(HeadlessVcl, IdleTimersSleepAndWakeInPhase)
{
    const RealSleep sleep;
    for (const SleepCase& row : kSleepCases) {
        SCOPED_TRACE(row.name);
        const SleepRun asleep = PlaySleepCase(form, row, true);
        const SleepRun ticking = PlaySleepCase(form, row, false);
        EXPECT_EQ(asleep.ticks, row.ticks);
        EXPECT_EQ(asleep.allAsleep, row.allAsleep);
        EXPECT_FALSE(ticking.allAsleep);
        // What the sleeps skipped would have written nothing.
        EXPECT_EQ(asleep.writes, ticking.writes);
        EXPECT_LE(asleep.handlerRuns, ticking.handlerRuns);
        if (row.allAsleep) {
            EXPECT_LT(asleep.handlerRuns, ticking.handlerRuns);
        }
    }
}

TEST_F(HeadlessVcl, NothingIsDueWhileEveryTimerSleepsAndInputAsksForAWakeUp)
{
    const RealSleep sleep;
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    auto* button = Put<TButton>(form, 8, 40, 75, 25);
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    timer->OnTimer = [&](TObject*) { label->SetCaption("same"); };
    // Collects the due times that the scheduler announces to whoever keeps the alarm. The last
    // entry counts: -1 asks for no alarm at all.
    std::vector<std::int64_t> alarms;
    AppScheduler().OnWakeChanged = [&](std::int64_t due) { alarms.push_back(due); };
    form->Show();
    Advance(100);
    EXPECT_TRUE(timer->Asleep());
    EXPECT_EQ(AppScheduler().NextDueUs(), -1);
    ASSERT_FALSE(alarms.empty());
    EXPECT_EQ(alarms.back(), -1) << "the alarm was left armed";

    const struct {
        const char* what;
        std::function<bool()> input;
    } inputs[] = {
        {"a click", [&] { return Click(button); }},
        {"a mouse move", [&] { return MouseMove(form, 200, 200); }},
        {"Tab", [&] { return KeyDown(form, TKey::Tab); }},
        {"the close button", [&] { return CloseButton(form); }},
    };
    // Each input starts from a sleeping timer and an empty list, so the alarm found afterwards
    // comes from that input alone. It must lie after the present moment and at most one minimum
    // interval later; the factor 1000 turns milliseconds into the clock's microseconds.
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.what);
        form->Show();
        Advance(100);
        ASSERT_TRUE(timer->Asleep());
        alarms.clear();
        const std::int64_t now = headless::Clock().NowUs();
        EXPECT_TRUE(in.input());
        EXPECT_FALSE(timer->Asleep());
        ASSERT_FALSE(alarms.empty());
        EXPECT_GT(alarms.back(), now);
        EXPECT_LE(alarms.back(), now + MinTimerInterval * 1000);
    }
    // The hook writes into a local vector, so it is taken off before the test returns.
    AppScheduler().OnWakeChanged = nullptr;
}

// The back end's alarm calls RunDue once per wake-up: it settles too, so the
// slow word and the fast correction come in that one call.
TEST_F(HeadlessVcl, AWakeUpOfTheAlarmSettlesItsFastTimers)
{
    const RealSleep sleep;
    auto* status = Put<TLabel>(form, 8, 8, 100, 20);
    auto* fast = new TTimer(form);
    fast->SetInterval(1);
    fast->OnTimer = [&](TObject*) { status->SetCaption("full"); };
    auto* slow = new TTimer(form);
    slow->SetInterval(100);
    slow->OnTimer = [&](TObject*) { status->SetCaption("empty"); };
    form->Show();
    std::vector<std::string> writes;
    // Logs every change of the caption, including one taken back in the same dispatch, which the
    // repaint counter of the peer does not see.
    status->OnChange = [&](TObject*) { writes.push_back(status->Caption()); };
    const auto& shown = PeerOf<LabelPeer>(status);
    for (int wake = 1; wake <= 3; ++wake) {
        SCOPED_TRACE(wake);
        writes.clear();
        const int repaints = shown.Repaints();
        // Sets the clock straight to the due time without running anything, so the single RunDue
        // below does all the work. The first wake-up belongs to the fast timer; in the later ones
        // it sleeps and the slow timer is next.
        headless::Clock().SetUs(fast->Asleep() ? slow->DueUs() : fast->DueUs());
        AppScheduler().RunDue();
        // On the first wake-up the fast timer turns the empty label into "full", which is one
        // repaint. On the next two the slow timer writes "empty" and the fast one restores "full"
        // within the call, so two changes are logged and no repaint follows.
        if (wake == 1) {
            EXPECT_EQ(writes, (std::vector<std::string>{"full"}));
            EXPECT_EQ(shown.Repaints(), repaints + 1);
        } else {
            EXPECT_EQ(writes, (std::vector<std::string>{"empty", "full"}));
            // One dispatch: the word taken back within it never showed.
            EXPECT_EQ(shown.Repaints(), repaints);
        }
        EXPECT_EQ(shown.Shown(), "full");
        EXPECT_TRUE(fast->Asleep()) << "the fast timer did not confirm its correction";
    }
}

// A handler may destroy its own timer, or another one due in the same
// wake-up; the timers left go on.
TEST_F(HeadlessVcl, AHandlerMayDestroyTimers)
{
    const struct {
        const char* what;
        unsigned interval;
        bool other; // the handler destroys the other timer, not its own
    } cases[] = {{"its own, slow", 30, false}, {"its own, fast", 1, false}, {"the next one due", 30, true}};
    // Three timers are made for each case and the survivor has to reach ten ticks in 200 ms, one
    // every 20 ms, whatever the others do to themselves.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* label = Put<TLabel>(form, 8, 8, 100, 20);
        auto* doomed = new TTimer(form);
        auto* other = new TTimer(form);
        auto* survivor = new TTimer(form);
        doomed->SetInterval(c.interval);
        other->SetInterval(c.interval);
        survivor->SetInterval(20);
        int survivorTicks = 0, doomedTicks = 0;
        // The pointer is copied into the handler and nulled there after the delete, so later ticks
        // of a handler that destroyed the other timer delete nothing twice.
        TTimer* victim = c.other ? other : doomed;
        doomed->OnTimer = [&, victim](TObject*) mutable {
            ++doomedTicks;
            label->SetCaption(std::to_string(doomedTicks));
            if (victim) delete victim;
            victim = nullptr;
        };
        other->OnTimer = [&](TObject*) { label->SetCaption("other"); };
        survivor->OnTimer = [&](TObject*) { label->SetCaption("s" + std::to_string(++survivorTicks)); };
        Advance(200);
        EXPECT_EQ(survivorTicks, 10);
        // One of the pair is already gone, destroyed by the handler, so only the other may be
        // deleted here. A timer that destroyed itself must have ticked exactly once; one that
        // destroyed its neighbour goes on ticking.
        if (c.other) {
            EXPECT_GE(doomedTicks, 2);
            delete doomed;
        } else {
            EXPECT_EQ(doomedTicks, 1);
            delete other;
        }
        delete survivor;
        delete label;
    }
}

// A tried tick changes nothing, not even what its handler does before the
// write that differs, and an error it would show is shown by the tick alone.
TEST_F(HeadlessVcl, ATriedTickChangesNothingAndShowsItsErrorAtItsTime)
{
    auto* pace = Put<TLabel>(form, 8, 8, 100, 20);
    auto* shown = Put<TLabel>(form, 8, 40, 100, 20);
    auto* paced = new TTimer(form);
    paced->SetInterval(20);
    int steps = 0;
    // Writes a new number every 20 ms, which is what makes the scheduler try the sleeping slow
    // timer. Its first tick, at 20, also puts a number into the caption before std::stoi reads it
    // at 110.
    paced->OnTimer = [&](TObject*) { pace->SetCaption(std::to_string(++steps)); };
    // Out of phase with the steps: its phase points are 110, 220, 330, 440.
    auto* slow = new TTimer(form);
    slow->SetInterval(110);
    std::vector<std::string> runs;
    // Reads the step number and acts on its tens. At 110 the step is 5 and the tens are 0, at 220
    // step 11 gives 1, and at 330 step 16 gives 1 again, so nothing is written and the timer
    // sleeps. From step 20 on the tens are 2 and the handler hides the label and throws.
    slow->OnTimer = [&](TObject*) {
        runs.push_back(std::to_string(steps * 20) + (AppScheduler().Trying() ? " try" : " tick"));
        const int tens = std::stoi(pace->Caption()) / 10;
        shown->SetVisible(tens != 2);
        if (tens == 2) throw Exception("Bad");
        shown->SetCaption(std::to_string(tens));
    };
    form->Show();
    // After the idle tick at 330, the steps at 340, 360 and 380 are tried and would change
    // nothing. The try at 400 meets step 20 and would hide the label and fail, so the timer is
    // awake again, but its real tick waits for the phase point 440. At 430 the label must still
    // look untouched.
    Advance(430);
    EXPECT_EQ(runs, (std::vector<std::string>{"100 tick", "220 tick", "320 tick", "340 try", "360 try", "380 try",
                                              "400 try"}));
    EXPECT_EQ(shown->Caption(), "1");
    EXPECT_TRUE(shown->Visible()) << "the try hid it";
    EXPECT_TRUE(PeerOf(shown).VisibleFlag()) << "the try hid its peer";
    EXPECT_TRUE(Back().Errors().empty()) << "the try showed the error";
    // Passes 440, where the real tick runs at step 22: now the label is hidden and the error
    // shown, once.
    Advance(20);
    EXPECT_EQ(runs.back(), "440 tick");
    EXPECT_FALSE(shown->Visible());
    EXPECT_EQ(Back().TakeErrors(), (std::vector<TShownError>{{"zelmora", "Bad."}}));
}

// Under verification sleepers still tick, and one that writes broke the
// sleeping rule: state changed without the class library hearing of it.
TEST_F(HeadlessVcl, VerificationCatchesASleeperThatWrites)
{
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    std::string source = "a";
    timer->OnTimer = [&](TObject*) { label->SetCaption(source); };
    std::vector<const Ticker*> broken;
    // The handler in place is kept and put back at the end, because the replacement refers to a
    // local vector.
    auto keep = AppScheduler().OnBrokenSleep;
    AppScheduler().OnBrokenSleep = [&](const Ticker* t) { broken.push_back(t); };
    form->Show();
    Advance(100);
    ASSERT_TRUE(timer->Asleep());
    EXPECT_NE(AppScheduler().NextDueUs(), -1) << "a sleeper under verification still ticks";

    // A change that is announced wakes the timer, so its write is ordinary work and nothing is
    // reported.
    source = "b";
    NoteActivity();
    Advance(50);
    EXPECT_EQ(label->Caption(), "b");
    EXPECT_TRUE(broken.empty());

    source = "c"; // behind the class library's back
    Advance(50);
    // One report is expected although 50 ms hold several ticks, since after the first of them the
    // label already reads "c".
    EXPECT_EQ(broken, std::vector<const Ticker*>{timer});

    broken.clear();
    auto* slow = new TTimer(form);
    slow->SetInterval(100);
    // This handler writes nothing. It calls NoteActivity once the label reads "d", and doing that
    // as a sleeper counts as breaking the rule too. The report is due within 20 ms, well before
    // the timer's next 100 ms phase point.
    slow->OnTimer = [&](TObject*) {
        if (label->Caption() == "d") NoteActivity();
    };
    Advance(300);
    ASSERT_TRUE(slow->Asleep());
    source = "d";
    NoteActivity();
    Advance(20);
    EXPECT_EQ(broken, std::vector<const Ticker*>{slow});
    AppScheduler().OnBrokenSleep = keep;
}

// Exceptions ---------------------------------------------------------------------------------

TEST_F(HeadlessVcl, AnExceptionEscapingAnyFunnelIsShownAndTheProgramGoesOn)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    auto* edit = Put<TEdit>(form, 10, 50, 80, 24);
    auto* hover = Put<TButton>(form, 10, 90, 80, 30);
    auto* bar = Put<TTrackBar>(form, 10, 130, 150, 30);
    auto* def = Put<TButton>(form, 100, 10, 80, 30);
    def->SetDefault(true);
    auto* face = Put<TBitBtn>(form, 100, 50, 80, 30);
    auto* twin = Put<TBitBtn>(form, 101, 51, 80, 30);
    // A press on face is expected to run the OnClick of twin, so the handler for that road is set
    // on twin.
    face->SetHoverTwin(twin);
    auto* other = Put<TButton>(form, 200, 10, 80, 30);
    auto* timer = new TTimer(form);
    timer->SetInterval(50);
    int otherClicks = 0, ticks = 0;
    other->OnClick = [&](TObject*) { ++otherClicks; };
    std::string ran;
    // Each handler leaves a mark that must stay, then throws; what follows
    // the throw never runs.
    auto failing = [&ran](const std::string& road) {
        return [&ran, road] {
            ran += road + ";";
            if (!ran.empty()) throw Exception(road + " failed");
            ran += "after;";
        };
    };
    button->OnClick = [f = failing("click")](TObject*) { f(); };
    edit->OnChange = [f = failing("change")](TObject*) { f(); };
    hover->OnMouseMove = [f = failing("mouse")](TObject*, TShiftState, int, int) { f(); };
    bar->OnChange = [f = failing("slider")](TObject*) { f(); };
    def->OnClick = [f = failing("enter")](TObject*) { f(); };
    twin->OnClick = [f = failing("press")](TObject*) { f(); };
    timer->OnTimer = [&ticks, f = failing("tick")](TObject*) {
        ++ticks;
        f();
    };
    form->Show();

    // Each row causes one event by its own road and returns whether the input got through. Roads
    // without an answer of their own return true so that the loop can assert on all of them alike.
    const struct {
        const char* road;
        std::function<bool()> act;
    } roads[] = {
        {"click", [&] { return Click(button); }},
        {"change", [&] { return Type(edit, "x"); }},
        {"mouse", [&] { return MouseMove(hover, 5, 5); }},
        {"slider", [&] { return Slide(bar, 3); }},
        {"enter", [&] {
             // With no active control, Enter goes to the default button. A focused push button
             // would be clicked itself, and a rich-text box would take a line break.
             form->SetActiveControl(nullptr);
             return Enter(form);
         }},
        {"press", [&] {
             ReaderPress(face);
             return true;
         }},
        {"tick", [&] {
             Advance(50);
             return true;
         }},
    };
    int expectedClicks = 0;
    // For each road there must be exactly one shown error, the mark left before the throw must
    // stay, and a click on another button must still work, so one failure cannot block the next
    // input.
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        ran.clear();
        ASSERT_TRUE(r.act());
        EXPECT_EQ(Back().TakeErrors(), (std::vector<TShownError>{{"zelmora", std::string(r.road) + " failed."}}));
        EXPECT_EQ(ran, std::string(r.road) + ";");
        EXPECT_FALSE(Application->ShowingError());
        EXPECT_TRUE(Click(other));
        EXPECT_EQ(otherClicks, ++expectedClicks);
    }
    // The new text and position were in place before the handlers threw, and the exception does
    // not take them back.
    EXPECT_EQ(edit->Text(), "x");
    EXPECT_EQ(bar->Position(), 3);

    // The failing timer keeps its pace.
    Advance(50);
    EXPECT_EQ(Back().TakeErrors(), (std::vector<TShownError>{{"zelmora", "tick failed."}}));
    EXPECT_EQ(ticks, 2);
}

TEST_F(HeadlessVcl, TheExceptionDisplayEndsTheMessageWithOneFullStop)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    // The button's handler calls through this variable, so the loop can change what is thrown
    // without touching the button.
    std::function<void()> raise;
    button->OnClick = [&](TObject*) { raise(); };
    form->Show();
    // A full stop is added unless the text is empty or already ends in a full stop or an
    // exclamation mark, so "Why?" becomes "Why?." while "Stop!" stays. A value that is not an
    // exception object is shown with an empty message.
    const struct {
        const char* what;
        std::function<void()> raise;
        const char* shown;
    } cases[] = {
        {"plain", [] { throw Exception("Boom"); }, "Boom."},
        {"ends in a full stop", [] { throw Exception("Already done."); }, "Already done."},
        {"a conversion", [] { (void)StrToFloat("abc"); }, "'abc' is not a valid floating point value."},
        {"Cyrillic", [] { throw Exception("Ошибка"); }, "Ошибка."},
        {"ends in a question mark", [] { throw Exception("Why?"); }, "Why?."},
        {"ends in an exclamation mark", [] { throw Exception("Stop!"); }, "Stop!"},
        {"empty", [] { throw Exception(""); }, ""},
        {"a standard exception", [] { throw std::runtime_error("std"); }, "std."},
        {"not an exception class", [] { throw 42; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        raise = c.raise;
        ASSERT_TRUE(Click(button));
        EXPECT_EQ(Back().TakeErrors(), (std::vector<TShownError>{{"zelmora", c.shown}}));
    }
}

// While the error box is up no control takes input, by any road.
TEST_F(HeadlessVcl, NothingTakesInputWhileTheErrorBoxIsUp)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    auto* edit = Put<TEdit>(form, 10, 50, 80, 24);
    auto* other = Put<TButton>(form, 100, 10, 80, 30);
    int otherClicks = 0, changes = 0;
    other->OnClick = [&](TObject*) { ++otherClicks; };
    edit->OnChange = [&](TObject*) { ++changes; };
    button->OnClick = [](TObject*) { throw Exception("Bad"); };
    form->Show();
    // The flags start at the opposite of what is expected, so a callback that never ran would fail
    // the checks below.
    bool up = false, clicked = true, typed = true;
    // Runs while the box is up and tries both kinds of road: Click and Type, which answer whether
    // they got through, and the reader calls, which have no answer and are judged by what they
    // leave behind.
    Back().WhileErrorShown = [&](const TShownError&) {
        up = Application->ShowingError();
        clicked = Click(other);
        typed = Type(edit, "x");
        ReaderPress(other);
        ReaderEdit(edit, "behind");
    };
    ASSERT_TRUE(Click(button));
    EXPECT_TRUE(up);
    EXPECT_FALSE(clicked);
    EXPECT_FALSE(typed);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(PeerOf(edit).Held(), "") << "the edit behind the box was not undone";
    EXPECT_FALSE(Application->ShowingError());
    EXPECT_EQ(Back().TakeErrors().size(), 1u);
}

// Windows and modal windows --------------------------------------------------------------------

class TProbeForm;
// Declared ahead of its class because the constructor compares it with this.
TProbeForm* ProbeForm = nullptr;

// Records in its flags how CreateForm goes about its work. The constructor can find ProbeForm
// equal to this only if the variable was assigned before the constructor body ran, and OnCreate
// can find built set only if it is called after the constructor finished.
class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* owner) : TForm(owner)
    {
        variableSetBeforeBuild = ProbeForm == this;
        Button = new TButton(this);
        Button->SetParent(this);
        Button->SetBounds(8, 8, 75, 25);
        // Assigned here but run by CreateForm later. Were it called during construction, built
        // would still be false.
        OnCreate = [this](TObject*) { completeAtCreate = built; };
        built = true;
    }
    TButton* Button;
    bool variableSetBeforeBuild = false;
    bool built = false;
    bool completeAtCreate = false;
};

class HeadlessWindows : public HeadlessVcl {
protected:
    // The forms are deleted here and not in the tests, so they go even when an ASSERT leaves a
    // test early. A test that did not call CreateBoth deletes null pointers, which does nothing.
    ~HeadlessWindows() override
    {
        delete second;
        delete ProbeForm;
        ProbeForm = nullptr;
    }
    void CreateBoth()
    {
        // ProbeForm has to come first: the first form created becomes the main window, and the
        // tests of closing and quitting depend on which one that is.
        Application->CreateForm(ProbeForm);
        Application->CreateForm(second);
    }
    TForm* second = nullptr;
};

TEST_F(HeadlessWindows, CreateFormSetsTheVariableFirstAndRunsOnCreateLast)
{
    CreateBoth();
    EXPECT_TRUE(ProbeForm->variableSetBeforeBuild);
    EXPECT_TRUE(ProbeForm->completeAtCreate);
    EXPECT_EQ(Application->MainForm(), ProbeForm);
    EXPECT_TRUE(PeerOf<FormPeer>(ProbeForm).MainWindow());
    EXPECT_FALSE(PeerOf<FormPeer>(second).MainWindow());
}

TEST_F(HeadlessWindows, ShowModalReturnsAfterTheClosingHandlerHasFinished)
{
    CreateBoth();
    ProbeForm->Show();
    auto* closer = Put<TButton>(second, 8, 8, 75, 25);
    std::string log;
    // Close is called in the middle of the handler, and "rest;" must still be logged before
    // ShowModal returns. The window is asked to close, and the loop ends when the handler is
    // through.
    closer->OnClick = [&](TObject*) {
        log += "close;";
        second->Close();
        log += "rest;";
    };
    // The outer function runs once the modal loop is going and posts the click from there, so the
    // log also shows that work posted inside the loop is served by it.
    Queue([&] {
        log += "idle;";
        Queue([&] { Click(closer); });
    });
    const int result = second->ShowModal();
    log += "returned";
    EXPECT_EQ(log, "idle;close;rest;returned");
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(PeerOf<FormPeer>(second).Shown());
    EXPECT_EQ(Back().ActiveWindow(), &PeerOf<FormPeer>(ProbeForm)) << "the keyboard went back to the main window";
}

// Each way out of a modal window and the result it leaves.
TEST_F(HeadlessWindows, EachWayOutOfAModalWindowGivesItsResult)
{
    CreateBoth();
    ProbeForm->Show();
    auto* ok = new TBitBtn(second);
    ok->SetParent(second);
    ok->SetKind(TBitBtnKind::bkOK);
    auto* cancel = new TBitBtn(second);
    cancel->SetParent(second);
    cancel->SetKind(TBitBtnKind::bkCancel);
    auto* yes = Put<TButton>(second, 8, 80, 75, 25);
    yes->ModalResult = mrYes;
    auto* plain = Put<TButton>(second, 8, 110, 75, 25);
    auto* failing = Put<TButton>(second, 8, 140, 75, 25);
    failing->ModalResult = mrOk;
    // The click sets the window's result to mrOk, and the exception does not withdraw it: the
    // window closes with mrOk and the error is shown as well.
    failing->OnClick = [](TObject*) { throw Exception("late"); };
    // One window is reused for every way out, so each row also checks that the result of the row
    // before does not linger.
    const struct {
        const char* way;
        std::function<void()> leave;
        int result;
        const char* error;
    } ways[] = {
        {"OK clicked", [&] { Click(ok); }, mrOk, nullptr},
        {"Cancel clicked", [&] { Click(cancel); }, mrCancel, nullptr},
        {"a button with its own result", [&] { Click(yes); }, mrYes, nullptr},
        {"Enter: the default button", [&] {
             second->SetActiveControl(nullptr);
             Enter(second);
         }, mrOk, nullptr},
        {"Esc: the cancel button", [&] { Escape(second); }, mrCancel, nullptr},
        {"the close button", [&] { CloseButton(second); }, mrCancel, nullptr},
        {"Close from code", [&] { second->Close(); }, mrCancel, nullptr},
        {"a result from code", [&] { second->SetModalResult(6); }, 6, nullptr},
        {"a button whose handler fails after its result", [&] { Click(failing); }, mrOk, "late."},
        {"a plain button, then Cancel", [&] {
             // A button without a ModalResult leaves the window open, so Cancel is needed to end
             // the loop.
             Click(plain);
             EXPECT_TRUE(ModalOpen(second));
             Click(cancel);
         }, mrCancel, nullptr},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        bool opened = false;
        // Queued before ShowModal, which blocks. The flag proves that the window was modal and
        // active when the row's action ran; without it a ShowModal that returned at once could
        // pass.
        Queue([&] {
            opened = ModalOpen(second) && PeerOf<FormPeer>(second).Active();
            w.leave();
        });
        EXPECT_EQ(second->ShowModal(), w.result);
        EXPECT_TRUE(opened);
        EXPECT_FALSE(second->Modal());
        EXPECT_FALSE(PeerOf<FormPeer>(second).Shown());
        if (w.error) {
            EXPECT_EQ(Back().TakeErrors(), (std::vector<TShownError>{{"zelmora", w.error}}));
        } else {
            EXPECT_TRUE(Back().TakeErrors().empty());
        }
    }
}

// While a window is modal the others take no input, by the window system's
// roads or by any other; timers tick all the same.
TEST_F(HeadlessWindows, OtherWindowsTakeNoInputWhileOneIsModal)
{
    CreateBoth();
    auto* box = Put<TEdit>(ProbeForm, 8, 40, 100, 24);
    auto* radio = Put<TRadioButton>(ProbeForm, 8, 70, 100, 20);
    auto* bar = Put<TTrackBar>(ProbeForm, 8, 100, 100, 30);
    auto* book = Put<TTabbedNotebook>(ProbeForm, 120, 8, 150, 100);
    book->AddPage("one");
    book->AddPage("two");
    auto* label = Put<TLabel>(ProbeForm, 8, 140, 100, 20);
    auto* timer = new TTimer(ProbeForm);
    timer->SetInterval(10);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { label->SetCaption(std::to_string(++ticks)); };
    box->SetText("kept");
    std::string log;
    ProbeForm->Button->OnClick = [&](TObject*) { log += "click;"; };
    box->OnChange = [&](TObject*) { log += "change;"; };
    auto* inner = Put<TButton>(second, 8, 8, 75, 25);
    inner->OnClick = [&](TObject*) { log += "inner;"; };
    ProbeForm->Show();

    // Hands over the work to be done while second is modal; it runs inside the ShowModal call
    // further down.
    WhileModal(second, [&] {
        // The window system's roads are closed...
        EXPECT_FALSE(Click(ProbeForm->Button));
        EXPECT_FALSE(MouseMove(ProbeForm->Button));
        EXPECT_FALSE(Type(box, "x"));
        EXPECT_FALSE(Slide(bar, 5));
        EXPECT_FALSE(ChooseTab(book, 1));
        EXPECT_FALSE(KeyDown(ProbeForm, TKey::Tab));
        EXPECT_FALSE(Enter(ProbeForm));
        EXPECT_FALSE(CloseButton(ProbeForm));
        // ...and what comes another way is refused, and undone in the widget.
        ReaderPress(ProbeForm->Button);
        ReaderEdit(box, "changed");
        // The widget is moved first and the control is told afterwards, as if the change had come
        // past the window system. The control must refuse it and also set the widget back, so both
        // sides are checked.
        PeerOf<RadioPeer>(radio).Toggle();
        radio->UserChangedValue(1);
        PeerOf<TrackBarPeer>(bar).SetPosition(7);
        bar->UserChangedValue(7);
        PeerOf<NotebookPeer>(book).SetPageIndex(1);
        book->UserChangedValue(1);
        EXPECT_EQ(PeerOf(box).Held(), "kept");
        EXPECT_FALSE(PeerOf<RadioPeer>(radio).Checked());
        EXPECT_EQ(PeerOf<TrackBarPeer>(bar).Position(), 0);
        EXPECT_EQ(PeerOf<NotebookPeer>(book).PageIndex(), 0);
        // The modal window itself takes it.
        EXPECT_TRUE(Click(inner));
        Advance(100);
        // The 10 ms timer belongs to the blocked window and still gets its ten ticks in 100 ms.
        EXPECT_EQ(ticks, 10);
    });
    second->ShowModal();
    // Of everything tried during the modal loop, only the click in the modal window itself left a
    // mark.
    EXPECT_EQ(log, "inner;");
    EXPECT_EQ(box->Text(), "kept");
    EXPECT_FALSE(radio->Checked());
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(book->PageIndex(), 0);
    // Afterwards all of it gets through again.
    EXPECT_TRUE(Click(ProbeForm->Button));
    EXPECT_TRUE(Type(box, "!"));
    EXPECT_EQ(log, "inner;click;change;");
    EXPECT_EQ(box->Text(), "kept!");
}

TEST_F(HeadlessWindows, AModalWindowOverAModalWindowBlocksItUntilItCloses)
{
    CreateBoth();
    ProbeForm->Show();
    TForm* third = new TForm(Application);
    auto* opener = Put<TButton>(second, 8, 8, 75, 25);
    auto* below = Put<TButton>(second, 8, 40, 75, 25);
    int belowClicks = 0;
    below->OnClick = [&](TObject*) { ++belowClicks; };
    std::string log;
    // The handler of second opens third and does not return until third has closed, so two modal
    // loops are nested. The function that closes third is queued before ShowModal and runs in the
    // inner loop; "2" in the log is the mrCancel that Close leaves.
    opener->OnClick = [&](TObject*) {
        Queue([&] {
            log += "third;";
            EXPECT_FALSE(Click(below));
            EXPECT_FALSE(Click(opener));
            EXPECT_EQ(Back().ActiveWindow(), &PeerOf<FormPeer>(third));
            third->Close();
        });
        log += "open;";
        log += std::to_string(third->ShowModal()) + ";";
    };
    WhileModal(second, [&] {
        // Returns after third has come and gone. By then second is modal and active again, and
        // below, which was refused during the inner loop, takes its click.
        EXPECT_TRUE(Click(opener));
        EXPECT_TRUE(ModalOpen(second));
        EXPECT_EQ(Back().ActiveWindow(), &PeerOf<FormPeer>(second)) << "the keyboard went back to the window below";
        EXPECT_TRUE(Click(below));
        second->SetModalResult(mrOk);
    });
    EXPECT_EQ(second->ShowModal(), mrOk);
    EXPECT_EQ(log, "open;third;2;");
    EXPECT_EQ(belowClicks, 1);
    delete third;
}

TEST_F(HeadlessWindows, AModalWindowLeftUnansweredIsReportedNotWaitedFor)
{
    CreateBoth();
    std::vector<std::string> stuck;
    // Saved and put back, because the replacement writes into a local vector.
    auto keep = Back().OnStuckModal;
    Back().OnStuckModal = [&](const TForm* f) { stuck.push_back(f->Name().empty() ? "second" : f->Name()); };
    // Nothing has been queued that could close the window. The back end reports it through the
    // hook and ShowModal comes back with mrNone, so a test cannot hang here.
    EXPECT_EQ(second->ShowModal(), mrNone);
    Back().OnStuckModal = keep;
    EXPECT_EQ(stuck, std::vector<std::string>{"second"});
    EXPECT_FALSE(second->Modal());
    EXPECT_FALSE(PeerOf<FormPeer>(second).Shown());
}

TEST_F(HeadlessWindows, CloseHidesASecondaryWindowAndQuitsThroughTheMainOne)
{
    CreateBoth();
    ProbeForm->Show();
    second->Show();
    EXPECT_EQ(Back().ActiveWindow(), &PeerOf<FormPeer>(second));
    second->Close();
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(PeerOf<FormPeer>(second).Shown());
    EXPECT_EQ(Back().ActiveWindow(), &PeerOf<FormPeer>(ProbeForm));
    EXPECT_FALSE(Application->Terminated());

    bool terminatedInHandler = false, fellThrough = false;
    // Close on the main window sets Terminated at once, while the handler is still running, but
    // the loop ends only after the handler returns.
    ProbeForm->Button->OnClick = [&](TObject*) {
        ProbeForm->Close();
        terminatedInHandler = Application->Terminated();
        // Posted after the quit: it runs only if the quit did not end the loop.
        Queue([&] { fellThrough = true; });
    };
    Queue([&] { Click(ProbeForm->Button); });
    Application->Run();
    EXPECT_TRUE(terminatedInHandler);
    EXPECT_FALSE(fellThrough);
    // The function posted after the quit is still in the queue, which shows that it was left there
    // and not lost.
    EXPECT_EQ(Back().Posted(), 1u);
    // The main window stays up until the program ends.
    EXPECT_TRUE(ProbeForm->Visible());
    EXPECT_TRUE(PeerOf<FormPeer>(ProbeForm).Shown());
}

TEST_F(HeadlessWindows, AQuitEndsAModalLoopInsideTheMessageLoop)
{
    CreateBoth();
    ProbeForm->Show();
    // -1 is none of the modal results used here, so it stands out if ShowModal never returned into
    // the function.
    int result = -1;
    // The outer function runs in the loop of Run and blocks in ShowModal; the inner one then runs
    // in the modal loop and closes the main window. Both loops must end there: the modal one with
    // mrNone, and the function queued after the quit must not be reached.
    Queue([&] {
        Queue([&] {
            ProbeForm->Close();
            Queue([] { ADD_FAILURE() << "the modal loop went on past the quit"; });
        });
        result = second->ShowModal();
    });
    Application->Run();
    EXPECT_EQ(result, mrNone);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(HeadlessVcl, LeftAndTopPlaceTheOuterFrame)
{
    form->SetLeft(120);
    form->SetTop(80);
    form->Show();
    EXPECT_EQ(form->Left(), 120);
    EXPECT_EQ(form->Top(), 80);
    // Negative and far-off positions are kept as given and not moved back onto the screen, and
    // setting one coordinate leaves the other alone.
    form->SetTop(-30);
    EXPECT_EQ(form->Left(), 120);
    EXPECT_EQ(form->Top(), -30);
    form->SetLeft(2000);
    EXPECT_EQ(form->Left(), 2000);
    EXPECT_EQ(form->Top(), -30);
}

// Text ------------------------------------------------------------------------------------

const std::string kMixed = "Яйчейка 中文 😀👍🏽 no\u00A0break\nsecond line";

// A name for the trace and a function that makes the control. A plain function pointer is enough
// because the lambdas in the table capture nothing.
struct TextControl {
    const char* name;
    TControl* (*make)(TForm*);
};

const TextControl kTextControls[] = {
    {"TRichEdit", [](TForm* f) -> TControl* { return Put<TRichEdit>(f, 8, 8, 200, 60); }},
    {"TEdit", [](TForm* f) -> TControl* { return Put<TEdit>(f, 8, 80, 200, 24); }},
    {"TLabel", [](TForm* f) -> TControl* { return Put<TLabel>(f, 8, 120, 200, 20); }},
    {"TStaticText", [](TForm* f) -> TControl* { return Put<TStaticText>(f, 8, 150, 200, 20); }},
    {"TButton", [](TForm* f) -> TControl* { return Put<TButton>(f, 8, 180, 75, 25); }},
    {"TGroupBox", [](TForm* f) -> TControl* { return Put<TGroupBox>(f, 220, 8, 90, 60); }},
    {"TForm", [](TForm* f) -> TControl* { return f; }},
};

TEST_F(HeadlessVcl, TheTextSetterWritesOnlyChangesKeepsEveryByteAndRaisesChangeBeforeReturning)
{
    std::string megabyte;
    while (megabyte.size() < (1u << 20)) megabyte += kMixed + "\n";
    // Neighbouring samples differ, so each SetText in the loop is one real change. The text with a
    // NUL inside is built with its length of 10, since the plain constructor would stop at the
    // NUL. The empty text comes after the megabyte, so it is a change as well.
    const std::string samples[] = {"Cyrillic: Привет",
                                   "CJK: 中文文本",
                                   "emoji: 😀👍🏽👨‍👩‍👧‍👦🇷🇺",
                                   "Greek Ελληνικά, Hebrew עברית, Arabic العربية, Hindi हिन्दी, Korean 한국어",
                                   "e\u0301 combining",
                                   "no\u00A0break",
                                   "line\nbreak\r\nand\rmore\ttab",
                                   "\uFEFFmark first",
                                   std::string("nul\0inside", 10),
                                   kMixed,
                                   megabyte,
                                   ""};
    form->Show();
    for (const TextControl& kind : kTextControls) {
        SCOPED_TRACE(kind.name);
        TControl* c = kind.make(form);
        int changes = 0;
        std::string seen;
        // Reads the text inside the handler, which shows that the new text is already readable
        // when the change is raised.
        c->OnChange = [&](TObject*) {
            ++changes;
            seen = c->Text();
        };
        for (const std::string& text : samples) {
            SCOPED_TRACE(text.substr(0, 20));
            changes = 0;
            const int writes = PeerOf(c).TextWrites();
            c->SetText(text);
            EXPECT_EQ(changes, 1);
            // Comparing inside EXPECT_TRUE keeps a failure to one short line; EXPECT_EQ would
            // print both strings, and one sample is a megabyte long.
            EXPECT_TRUE(seen == text) << "the handler saw the old text";
            EXPECT_TRUE(c->Text() == text) << "read back " << c->Text().size() << " bytes of " << text.size();
            EXPECT_TRUE(PeerOf(c).Held() == text) << "the widget holds " << PeerOf(c).Held().size() << " bytes";
            EXPECT_EQ(PeerOf(c).TextWrites(), writes + 1);
            // The same text again: nothing reaches the widget, no change.
            c->SetText(std::string(text));
            EXPECT_EQ(changes, 1);
            EXPECT_EQ(PeerOf(c).TextWrites(), writes + 1);
        }
        // The handler refers to variables of this round, and the form outlives the round, so the
        // handler is removed. The form is also one of the tested controls but belongs to the
        // fixture, so it is not deleted.
        c->OnChange = nullptr;
        if (c != form) delete c;
    }
}

TEST_F(HeadlessVcl, AnUnchangedTextLeavesTheCaretAndSelectionAlone)
{
    auto* rich = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 80, 200, 24);
    form->Show();
    rich->SetText("line one\nline two");
    edit->SetText("Привет, мир");
    // The selections are set through the control and read from the peer after the same text is
    // written again; a real write to the widget would have moved them.
    rich->SelectText(2, 7);
    edit->SelectText(3, 4);
    rich->SetText("line one\nline two");
    edit->SetText("Привет, мир");
    EXPECT_EQ(PeerOf(rich).SelStart(), 2);
    EXPECT_EQ(PeerOf(rich).SelLength(), 7);
    EXPECT_EQ(PeerOf(edit).SelStart(), 3);
    EXPECT_EQ(PeerOf(edit).SelLength(), 4);
    // Typing replaces the selection, character by character in any script.
    ASSERT_TRUE(Type(edit, "ёжик"));
    // Characters 3 to 6 of "Привет, мир" are "вет,", so the first typed letter replaces them and
    // the others follow it: "При" + "ёжик" + " мир".
    EXPECT_EQ(edit->Text(), "Приёжик мир");
}

// A box keeps some texts its own way (its line breaks): asked again for the
// same text, it has no change to make, so a timer that rewrites it goes to
// sleep instead of raising a change on every tick. The user's edit is still
// undone at the next tick.
TEST_F(HeadlessVcl, ATextTheBoxKeepsItsOwnWayIsNoChangeWhenAskedAgain)
{
    auto* box = Put<TRichEdit>(form, 8, 8, 200, 60);
    // Makes the widget store a text without the carriage return of a CR LF pair, so "a\r\nb" is
    // held as "a\nb". What is read back then differs from what was asked, and comparing those two
    // alone would find a change on every tick.
    PeerOf(box).Keeps = [](const std::string& t) {
        std::string kept;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) kept += t[i];
        return kept;
    };
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    const std::string asked = "a\r\nb";
    timer->OnTimer = [&](TObject*) { box->SetText(asked); };
    int changes = 0;
    box->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    // Of the ticks in this second the first writes and raises one change. The next asks for the
    // same text and finds nothing to do, so the timer sleeps.
    Advance(1000);
    EXPECT_EQ(box->Text(), "a\nb");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(PeerOf(box).TextWrites(), 1);
    EXPECT_TRUE(timer->Asleep());

    changes = 0;
    ASSERT_TRUE(Type(box, "x"));
    EXPECT_EQ(changes, 1) << box->Text();
    // Typing raised the first change and woke the timer; its next tick asks for the old text,
    // which is now a real change, and raises the second. After that the box is quiet again.
    Advance(MinTimerInterval);
    EXPECT_EQ(changes, 2) << "the typing, then the rewrite: " << box->Text();
    EXPECT_EQ(box->Text(), "a\nb");
    Advance(1000);
    EXPECT_EQ(changes, 2);
    PeerOf(box).Keeps = nullptr;
}

TEST_F(HeadlessVcl, UserEditsRaiseChangeOncePerEditAndAreReadOnce)
{
    const std::string typed = "Привет 中文 😀👍🏽 a\u00A0b";
    auto* rich = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 80, 200, 24);
    form->Show();
    // The counts follow the rule of one change per typed character and one per paste or deletion.
    // "ab", a line break and "cd" make 5; a letter, an emoji and a Backspace make 3; a paste and a
    // letter over the selection make 2, since replacing the selection is part of the typing.
    const struct {
        const char* name;
        std::function<void(TControl*)> edit;
        bool multiline;
        int changes;
        std::string expect;
    } edits[] = {
        {"typing", [&](TControl* c) { Type(c, typed); }, false, Characters(typed), typed},
        {"typing a line break", [&](TControl* c) {
             Type(c, "ab");
             // Enter is sent to the form and reaches the box that Type has just given the focus.
             Enter(form);
             Type(c, "cd");
         }, true, 5, "ab\ncd"},
        {"pasting", [](TControl* c) { Paste(c, kMixed); }, false, 1, kMixed},
        {"backspace over an emoji", [](TControl* c) {
             Type(c, "a😀");
             Backspace(c);
         }, false, 3, "a"},
        {"select all and type", [&](TControl* c) {
             Paste(c, kMixed);
             SelectAll(c);
             Type(c, "ё");
         }, false, 2, "ё"},
    };
    for (TControl* c : {static_cast<TControl*>(rich), static_cast<TControl*>(edit)}) {
        const bool multiline = c == rich;
        int changes = 0;
        std::string seen;
        // Reads the text twice for each change, while the check on TextReads below allows one read
        // of the widget per edit, so the second has to come from the kept value.
        c->OnChange = [&](TObject*) {
            ++changes;
            seen = c->Text();
            (void)c->Text();
        };
        for (const auto& e : edits) {
            if (e.multiline && !multiline) continue;
            SCOPED_TRACE(std::string(multiline ? "TRichEdit " : "TEdit ") + e.name);
            // Emptying the box can raise a change of its own, so the counter is cleared after it
            // and not before.
            c->SetText("");
            changes = 0;
            const int reads = PeerOf(c).TextReads();
            e.edit(c);
            EXPECT_EQ(changes, e.changes);
            EXPECT_TRUE(seen == e.expect) << seen;
            EXPECT_TRUE(c->Text() == e.expect) << c->Text();
            EXPECT_EQ(PeerOf(c).TextReads(), reads + e.changes) << "read more than once per edit";
        }
    }
}

// The input rules ------------------------------------------------------------------------------

// Input that reaches a control taking none, by a road the window system does
// not guard, is refused, and the widget shows the kept value again.
TEST_F(HeadlessVcl, InputToAControlThatTakesNoneIsUndone)
{
    auto* group = Put<TGroupBox>(form, 8, 8, 300, 200);
    auto* box = Put<TEdit>(form, 8, 20, 100, 24, group);
    auto* radio = Put<TRadioButton>(form, 8, 50, 100, 20, group);
    auto* bar = Put<TTrackBar>(form, 8, 80, 100, 30, group);
    auto* book = Put<TTabbedNotebook>(form, 120, 20, 150, 100, group);
    book->AddPage("one");
    book->AddPage("two");
    auto* button = Put<TButton>(form, 8, 120, 75, 25, group);
    std::string log;
    box->OnChange = [&](TObject*) { log += "change;"; };
    button->OnClick = [&](TObject*) { log += "click;"; };
    bar->OnChange = [&](TObject*) { log += "slide;"; };
    TForm* modal = new TForm(Application);
    form->Show();
    box->SetText("kept");

    // Every road: refused while blocked, through afterwards.
    std::function<void()> allRoads = [&] {
        // Each step asks for a value that differs from the present one, so a refusal and a success
        // can be told apart. For the slider and the notebook the widget is moved first and the
        // control told next; the control's own value has not changed in between, so both lines
        // compute the same target.
        ReaderEdit(box, box->Text() + "+");
        ReaderPress(button);
        ReaderPress(radio);
        PeerOf<TrackBarPeer>(bar).SetPosition(bar->Position() + 1);
        bar->UserChangedValue(bar->Position() + 1);
        // With two pages, 1 minus the index is the other page.
        PeerOf<NotebookPeer>(book).SetPageIndex(1 - book->PageIndex());
        book->UserChangedValue(1 - book->PageIndex());
    };
    TControl* const controls[] = {box, button, radio, bar, book};
    // Each entry sets up its block, runs the input and lifts the block again, so the same roads
    // can be tried right afterwards without it. Hiding or disabling the parent leaves the
    // controls' own settings alone, which tests that the parents count too.
    const struct {
        const char* what;
        // Runs the input while the block holds.
        std::function<void(const std::function<void()>&)> blocked;
    } blocks[] = {
        {"the control hidden", [&](const std::function<void()>& input) {
             for (TControl* c : controls) c->SetVisible(false);
             input();
             for (TControl* c : controls) c->SetVisible(true);
         }},
        {"the control disabled", [&](const std::function<void()>& input) {
             for (TControl* c : controls) c->SetEnabled(false);
             input();
             for (TControl* c : controls) c->SetEnabled(true);
         }},
        {"the parent disabled", [&](const std::function<void()>& input) {
             group->SetEnabled(false);
             input();
             group->SetEnabled(true);
         }},
        {"the parent hidden", [&](const std::function<void()>& input) {
             group->SetVisible(false);
             input();
             group->SetVisible(true);
         }},
        {"another window modal", [&](const std::function<void()>& input) {
             // ShowModal blocks, so the input and the closing are queued and run inside its loop.
             Queue([&] {
                 input();
                 modal->Close();
             });
             modal->ShowModal();
         }},
        {"the error box up", [&](const std::function<void()>& input) {
             Back().WhileErrorShown = [&](const TShownError&) { input(); };
             Application->ShowException(Exception("up"));
             Back().WhileErrorShown = nullptr;
             EXPECT_EQ(Back().TakeErrors().size(), 1u);
         }},
    };
    // The box gains one "+" in each round, which is why the values to compare with are read anew.
    // The radio button has to be unchecked each time, because the unblocked roads at the end of a
    // round check it.
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.what);
        log.clear();
        radio->SetChecked(false);
        const std::string text = box->Text();
        const int position = bar->Position(), page = book->PageIndex();
        b.blocked(allRoads);
        // While blocked no handler may run, and the control and its widget must both show the
        // values from before.
        EXPECT_EQ(log, "");
        EXPECT_EQ(box->Text(), text);
        EXPECT_EQ(PeerOf(box).Held(), text);
        EXPECT_FALSE(radio->Checked());
        EXPECT_FALSE(PeerOf<RadioPeer>(radio).Checked());
        EXPECT_EQ(bar->Position(), position);
        EXPECT_EQ(PeerOf<TrackBarPeer>(bar).Position(), position);
        EXPECT_EQ(book->PageIndex(), page);
        EXPECT_EQ(PeerOf<NotebookPeer>(book).PageIndex(), page);

        allRoads();
        // The radio button and the notebook have no handler here, so the log holds three entries
        // and the other two are checked by their state.
        EXPECT_EQ(log, "change;click;slide;");
        EXPECT_EQ(box->Text(), text + "+");
        EXPECT_TRUE(radio->Checked());
        EXPECT_EQ(bar->Position(), position + 1);
        EXPECT_EQ(book->PageIndex(), 1 - page);
    }
    delete modal;
}

TEST_F(HeadlessVcl, RadioButtonsGroupByParentAndTheLastOneCannotBeUnchecked)
{
    auto* box = Put<TGroupBox>(form, 8, 60, 200, 80);
    TRadioButton* radios[] = {Put<TRadioButton>(form, 8, 8, 100, 20), Put<TRadioButton>(form, 8, 30, 100, 20),
                              Put<TRadioButton>(form, 8, 20, 100, 20, box), Put<TRadioButton>(form, 8, 45, 100, 20, box)};
    form->Show();
    // Gives one digit per button, read from the widgets or from the controls. The first two digits
    // are the group on the form, the last two the group in the box.
    auto state = [&](bool widgets) {
        std::string s;
        for (TRadioButton* r : radios) s += (widgets ? PeerOf<RadioPeer>(r).Checked() : r->Checked()) ? '1' : '0';
        return s;
    };
    // The steps build on one another. From "1010", checking button 1 gives "0110": the form's
    // group changes and the box's does not. Clicking a button that is already checked changes
    // nothing, so a group that has a choice keeps one.
    const struct {
        bool byUser;
        int radio;
        const char* checked;
    } steps[] = {
        {false, 2, "0010"}, {true, 0, "1010"}, {false, 1, "0110"}, {true, 1, "0110"},
        {true, 3, "0101"},  {false, 0, "1001"}, {true, 2, "1010"}, {true, 2, "1010"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << (s.byUser ? "user clicks " : "code checks ") << s.radio);
        if (s.byUser)
            EXPECT_TRUE(Click(radios[s.radio]));
        else
            radios[s.radio]->SetChecked(true);
        EXPECT_EQ(state(false), s.checked);
        EXPECT_EQ(state(true), s.checked);
    }
}

// Keys and focus --------------------------------------------------------------------------

TEST_F(HeadlessVcl, EnterAndEscapeClickTheDialogButtons)
{
    auto* radio = Put<TRadioButton>(form, 8, 8, 100, 20);
    auto* push = Put<TButton>(form, 8, 40, 75, 25);
    auto* def = Put<TButton>(form, 90, 40, 75, 25);
    def->SetDefault(true);
    auto* cancel = Put<TButton>(form, 170, 40, 75, 25);
    cancel->SetCancel(true);
    auto* rich = Put<TRichEdit>(form, 8, 80, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 150, 200, 24);
    std::string clicked;
    push->OnClick = [&](TObject*) { clicked += "push;"; };
    def->OnClick = [&](TObject*) { clicked += "default;"; };
    cancel->OnClick = [&](TObject*) { clicked += "cancel;"; };
    form->Show();
    // A focused push button takes Enter for itself, a rich-text box turns it into a line break,
    // and from the radio button, the edit box or the window it goes to the default button. Esc
    // clicks the cancel button even from the rich-text box. With Shift held, neither key clicks or
    // types anything.
    const struct {
        TControl* focus;
        bool enter, modifiers;
        const char* clicked;
        const char* typed;
    } keys[] = {
        {radio, true, false, "default;", ""},  {push, true, false, "push;", ""},    {edit, true, false, "default;", ""},
        {radio, false, false, "cancel;", ""},  {push, false, false, "cancel;", ""}, {rich, false, false, "cancel;", ""},
        {radio, true, true, "", ""},           {push, true, true, "", ""},          {radio, false, true, "", ""},
        {rich, true, false, "", "\n"},         {rich, true, true, "", ""},          {form, true, false, "default;", ""},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(::testing::Message() << (k.enter ? "Enter" : "Esc") << (k.modifiers ? " with Shift" : "") << " on "
                                          << (k.focus == radio  ? "radio"
                                              : k.focus == push ? "push"
                                              : k.focus == rich ? "rich"
                                              : k.focus == edit ? "edit"
                                                                : "the window"));
        rich->SetText("");
        clicked.clear();
        k.focus->SetFocus();
        ASSERT_TRUE(k.focus->Focused());
        // The key is sent to the form and counts as delivered even where nothing acts on it, as
        // with Shift held.
        EXPECT_TRUE(k.enter ? Enter(form, k.modifiers) : Escape(form, k.modifiers));
        EXPECT_EQ(clicked, k.clicked);
        EXPECT_EQ(rich->Text(), k.typed);
    }
}

TEST_F(HeadlessVcl, TabWalksTheTabStopsAndTheRadioGroupIsOneStop)
{
    auto* before = Put<TButton>(form, 200, 8, 75, 25);
    TRadioButton* a[] = {Put<TRadioButton>(form, 8, 8, 100, 20), Put<TRadioButton>(form, 8, 30, 100, 20),
                         Put<TRadioButton>(form, 8, 52, 100, 20), Put<TRadioButton>(form, 8, 74, 100, 20)};
    auto* box = Put<TGroupBox>(form, 8, 100, 150, 80);
    TRadioButton* b[] = {Put<TRadioButton>(form, 8, 20, 100, 20, box), Put<TRadioButton>(form, 8, 45, 100, 20, box)};
    auto* after = Put<TButton>(form, 200, 40, 75, 25);
    // The hidden button stays in the group so that the arrow keys have something to step over.
    a[3]->SetVisible(false);
    a[1]->SetChecked(true);
    form->Show();
    const std::vector<std::pair<const char*, const TControl*>> named = {
        {"before", before}, {"a0", a[0]}, {"a1", a[1]}, {"a2", a[2]}, {"a3", a[3]}, {"b0", b[0]}, {"b1", b[1]}, {"after", after}};
    auto focused = [&] {
        for (const auto& [name, c] : named)
            if (c->Focused()) return std::string(name);
        return std::string("none");
    };
    // Writes six fields, each followed by a space: x or - for checked, then t for a tab stop. "-
    // xt - - - - " means that a1 is checked and is the one stop of both groups.
    auto state = [&] {
        std::string s;
        for (TRadioButton* r : {a[0], a[1], a[2], a[3], b[0], b[1]})
            s += std::string(r->Checked() ? "x" : "-") + (r->TabStop() ? "t" : "") + " ";
        return s;
    };
    before->SetFocus();
    const TShiftState none = TShiftState::None, shift = TShiftState::ssShift;
    // Each step: a key (or, with no key, a click on b1), then the focus and,
    // per radio button a0..a3 and b0..b1, checked (x) and tab stop (t).
    const struct {
        const char* key;
        TKey k;
        TShiftState shift;
        const char* focus;
        const char* radios;
    } steps[] = {
        {"Tab", TKey::Tab, none, "a1", "- xt - - - - "},
        {"Tab", TKey::Tab, none, "after", "- xt - - - - "},
        {"Shift+Tab", TKey::Tab, shift, "a1", "- xt - - - - "},
        {"Down", TKey::Down, none, "a2", "- - xt - - - "},
        {"Right", TKey::Right, none, "a0", "xt - - - - - "}, // round, past the hidden one
        {"Up", TKey::Up, none, "a2", "- - xt - - - "},
        {"Left", TKey::Left, none, "a1", "- xt - - - - "},
        {"Left", TKey::Left, none, "a0", "xt - - - - - "},
        {nullptr, TKey::Tab, none, "b1", "xt - - - - xt "},
        {"Up", TKey::Up, none, "b0", "xt - - - xt - "},
        {"Up", TKey::Up, none, "b1", "xt - - - - xt "},
        {"Tab", TKey::Tab, none, "after", "xt - - - - xt "},
        {"Tab", TKey::Tab, none, "before", "xt - - - - xt "},
        {"Tab", TKey::Tab, none, "a0", "xt - - - - xt "},
        {"Tab", TKey::Tab, none, "b1", "xt - - - - xt "},
        {"Shift+Tab", TKey::Tab, shift, "a0", "xt - - - - xt "},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << (step.key ? step.key : "click on b1") << " to " << step.focus);
        if (step.key)
            EXPECT_TRUE(KeyDown(form, step.k, step.shift));
        else
            EXPECT_TRUE(Click(b[1]));
        EXPECT_EQ(focused(), step.focus);
        EXPECT_EQ(state(), step.radios);
        // The widgets have to agree with the controls after each step, the unchecked neighbours
        // included.
        for (TRadioButton* r : {a[0], a[1], a[2], a[3], b[0], b[1]}) EXPECT_EQ(PeerOf<RadioPeer>(r).Checked(), r->Checked());
    }
}

TEST_F(HeadlessVcl, AddedTabStopsComeLastAndHiddenDisabledOrTwinnedControlsAreSkipped)
{
    auto* edit = Put<TEdit>(form, 8, 8, 100, 24);
    auto* face = Put<TBitBtn>(form, 8, 40, 80, 30);
    face->SetTabStop(false);
    auto* twin = Put<TBitBtn>(form, 9, 41, 80, 30);
    face->SetHoverTwin(twin); // the twin keeps its tab stop, which its face stands for
    auto* off = Put<TButton>(form, 8, 80, 75, 25);
    off->SetEnabled(false);
    auto* gone = Put<TButton>(form, 8, 110, 75, 25);
    gone->SetVisible(false);
    auto* label = Put<TLabel>(form, 8, 140, 75, 20);
    auto* book = Put<TTabbedNotebook>(form, 120, 8, 190, 150);
    TTabPage* pages[] = {book->AddPage("one"), book->AddPage("two")};
    auto* onOne = Put<TButton>(form, 8, 8, 75, 25, pages[0]);
    auto* onTwo = Put<TButton>(form, 8, 8, 75, 25, pages[1]);
    auto* rich = Put<TRichEdit>(form, 8, 170, 100, 40);
    rich->SetTabStop(false);
    // Puts these two behind the stops in creation order. They join the walk although their own
    // TabStop is off.
    form->AddTabStops({face, rich});
    EXPECT_FALSE(rich->TabStop()) << "its own setting stays as designed";
    form->Show();
    const std::vector<std::pair<const char*, const TControl*>> named = {
        {"edit", edit}, {"face", face}, {"twin", twin}, {"off", off}, {"gone", gone}, {"label", label}, {"book", book},
        {"onOne", onOne}, {"onTwo", onTwo}, {"rich", rich}, {"form", form}};
    // Asks who has the keyboard instead of asking each control, because a twin and its face can
    // both answer yes to Focused.
    auto focused = [&] {
        for (const auto& [name, c] : named)
            if (KeyboardFocus() == c) return std::string(name);
        return std::string("none");
    };
    EXPECT_EQ(focused(), "edit") << "a window shown with its focus on nothing gives it to its first stop";
    std::string walk;
    // Starting from edit the walk is book, onOne, face, rich, and then round to edit. The twin,
    // the disabled button, the hidden one, the label and the button on the page not shown are all
    // passed over.
    for (int i = 0; i < 6; ++i) {
        KeyDown(form, TKey::Tab);
        walk += focused() + " ";
    }
    EXPECT_EQ(walk, "book onOne face rich edit book ");
    // Ctrl+Tab pages the notebook; the tab order follows the page shown.
    ASSERT_TRUE(KeyDown(form, TKey::Tab, TShiftState::ssCtrl));
    EXPECT_EQ(book->PageIndex(), 1);
    walk.clear();
    // The same ring backwards from book, with onTwo in the place of onOne, since the second page
    // is now the one shown.
    for (int i = 0; i < 5; ++i) {
        KeyDown(form, TKey::Tab, TShiftState::ssShift);
        walk += focused() + " ";
    }
    EXPECT_EQ(walk, "edit rich face onTwo book ");
    // A click on the twin leaves the focus with its face.
    twin->SetVisible(true);
    ASSERT_TRUE(Click(twin));
    EXPECT_EQ(focused(), "face");
    EXPECT_TRUE(twin->Focused()) << "the twin stands for its face";
}

TEST_F(HeadlessVcl, TheFocusStaysWithEachWindowAcrossShowingsAndHidingLeavesItToTheWindow)
{
    auto* edit = Put<TEdit>(form, 8, 8, 100, 24);
    auto* button = Put<TButton>(form, 8, 40, 75, 25);
    auto* box = Put<TGroupBox>(form, 120, 8, 150, 80);
    auto* radio = Put<TRadioButton>(form, 8, 20, 100, 20, box);
    radio->SetChecked(true);
    auto* hiddenAtFirst = Put<TButton>(form, 8, 80, 75, 25);
    hiddenAtFirst->SetVisible(false);
    // Made without an owner, so the test deletes it itself at the end.
    TForm* other = new TForm(nullptr);
    auto* otherEdit = Put<TEdit>(other, 8, 8, 100, 24);
    form->SetActiveControl(hiddenAtFirst);
    form->Show();
    // The control chosen beforehand cannot take the focus while hidden. The window keeps the
    // keyboard itself and does not pass it to edit, its first stop.
    EXPECT_EQ(KeyboardFocus(), form) << "the window's active control was hidden";

    const struct {
        const char* what;
        TControl* focus;
        TControl* hide;
        bool windowInactive;
    } cases[] = {
        {"a focused button", button, button, false},
        {"a group box holding the focused radio button", radio, box, false},
        {"a button focused in a window that is not active", button, button, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        button->SetVisible(true);
        box->SetVisible(true);
        c.focus->SetFocus();
        ASSERT_TRUE(c.focus->Focused());
        // Showing the other window takes the keyboard away, but the first window remembers its
        // control: Focused is false while the peer still holds the focus within its own window.
        // Hiding the control must clear that memory too.
        if (c.windowInactive) {
            other->Show();
            EXPECT_EQ(KeyboardFocus(), otherEdit);
            EXPECT_FALSE(c.focus->Focused());
            EXPECT_TRUE(c.focus->Peer()->HoldsFocus());
        }
        c.hide->SetVisible(false);
        if (c.windowInactive) {
            // With the other window hidden too, no window has the keyboard until the form is shown
            // again, and then the form itself has it, since its remembered control is hidden.
            other->Hide();
            EXPECT_EQ(KeyboardFocus(), nullptr) << "no main window to take the keyboard";
            form->Show();
        }
        EXPECT_EQ(KeyboardFocus(), form);
        EXPECT_FALSE(edit->Focused());
        // Enter and the arrows reach the window, where nothing takes them.
        EXPECT_TRUE(KeyDown(form, TKey::Down));
        EXPECT_TRUE(Enter(form));
        EXPECT_EQ(KeyboardFocus(), form);
    }

    // Each window keeps its own focus across hiding and showing.
    button->SetVisible(true);
    button->SetFocus();
    other->Show();
    EXPECT_EQ(KeyboardFocus(), otherEdit);
    form->Show();
    EXPECT_EQ(KeyboardFocus(), button);
    form->Hide();
    EXPECT_EQ(KeyboardFocus(), nullptr);
    other->Show();
    EXPECT_EQ(KeyboardFocus(), otherEdit);
    form->Show();
    EXPECT_EQ(KeyboardFocus(), button);
    // A disabled control gives its focus on to the next stop.
    button->SetEnabled(false);
    // The focus moves on from the button to the next stop, the checked radio button, and not back
    // to edit at the start of the order. Hiding a control, by contrast, left the focus with the
    // window.
    EXPECT_EQ(KeyboardFocus(), radio);
    delete other;
}

TEST_F(HeadlessVcl, TheButtonEnterWouldClickWearsTheHeavyFrame)
{
    auto* def = Put<TButton>(form, 8, 8, 75, 25);
    def->SetDefault(true);
    auto* cancel = Put<TButton>(form, 90, 8, 75, 25);
    cancel->SetCancel(true);
    auto* push = Put<TButton>(form, 170, 8, 75, 25);
    auto* rich = Put<TRichEdit>(form, 8, 40, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 110, 200, 24);
    auto* radio = Put<TRadioButton>(form, 8, 140, 100, 20);
    // One character per button in the order default, cancel, push, read from the widgets: "#" for
    // the heavy frame.
    auto framed = [&] {
        std::string s;
        for (TButton* b : {def, cancel, push}) s += PeerOf<ButtonPeer>(b).DefaultFrame() ? "#" : "-";
        return s;
    };
    EXPECT_EQ(framed(), "#--") << "before anything has the focus";
    form->Show();
    // A focused push button wears the frame itself, and focus on anything else gives it back to
    // the default button. Each step starts from the state the last one left: when the default is
    // taken away, push still has the focus and keeps the frame, and the move to the edit box then
    // leaves none.
    const struct {
        const char* how;
        std::function<void()> focus;
        const char* framed;
    } steps[] = {
        {"rich-text box", [&] { rich->SetFocus(); }, "#--"},
        {"push button clicked", [&] { Click(push); }, "--#"},
        {"edit box", [&] { Type(edit, "x"); }, "#--"},
        {"cancel button", [&] { cancel->SetFocus(); }, "-#-"},
        {"radio button", [&] { radio->SetFocus(); }, "#--"},
        {"default button itself", [&] { def->SetFocus(); }, "#--"},
        {"push button by Tab", [&] {
             cancel->SetFocus();
             // Tab from cancel leads to push, the next button made, so the frame is also checked
             // for focus that comes by key and not by click.
             KeyDown(form, TKey::Tab);
         }, "--#"},
        {"default button taken away", [&] { def->SetDefault(false); }, "--#"},
        {"back to the edit box", [&] { edit->SetFocus(); }, "---"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.how);
        step.focus();
        EXPECT_EQ(framed(), step.framed);
    }
}

// Dispatches ------------------------------------------------------------------------------

// What a label is given during one dispatch shows when the dispatch ends; a
// modal loop started inside it shows what was put off first.
TEST_F(HeadlessVcl, ALabelShowsWhatItIsGivenWhenTheDispatchEndsOrANestedLoopStarts)
{
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    auto* opener = Put<TButton>(form, 8, 40, 75, 25);
    label->SetCaption("пуста");
    form->Show();
    const auto& shown = PeerOf<LabelPeer>(label);
    std::vector<std::string> seenInside;
    // Guard makes its body one dispatch. The three writes inside it are put off, so the peer shows
    // "пуста" all the way through and goes to the last value once the body has returned.
    Application->Guard([&] {
        label->SetCaption("заполнена");
        seenInside.push_back(shown.Shown());
        label->SetCaption("пуста");
        seenInside.push_back(shown.Shown());
        label->SetCaption("заполнена");
        seenInside.push_back(shown.Shown());
    });
    EXPECT_EQ(seenInside, (std::vector<std::string>{"пуста", "пуста", "пуста"}));
    EXPECT_EQ(shown.Shown(), "заполнена");
    // Outside any dispatch a write shows at once.
    label->SetCaption("пуста");
    EXPECT_EQ(shown.Shown(), "пуста");

    TForm* dialog = new TForm(nullptr);
    std::string inDialog;
    // The first write is still put off when ShowModal starts, and the nested loop has to show it
    // before anything else, or the window behind the dialog would look out of date. The second
    // write is put off again until the click has ended.
    opener->OnClick = [&](TObject*) {
        label->SetCaption("открыто");
        WhileModal(dialog, [&] { inDialog = shown.Shown(); });
        dialog->ShowModal();
        label->SetCaption("закрыто");
        seenInside.push_back(shown.Shown());
    };
    seenInside.clear();
    ASSERT_TRUE(Click(opener));
    EXPECT_EQ(inDialog, "открыто");
    EXPECT_EQ(seenInside, std::vector<std::string>{"открыто"});
    EXPECT_EQ(shown.Shown(), "закрыто");
    delete dialog;
}

// A screen reader hears a live region's line once the changes have settled,
// and not the line the window opens with.
TEST_F(HeadlessVcl, ALiveRegionIsHeardOnceItsLineSettles)
{
    Back().ScreenReader = true;
    // The application watches the windows it owns.
    TForm* live = new TForm(Application);
    auto* word = Put<TLabel>(live, 8, 8, 100, 20);
    auto* number = Put<TEdit>(live, 8, 40, 100, 24);
    auto* button = Put<TButton>(live, 8, 70, 75, 25);
    live->SetLiveRegion({word, number});
    // Both parts change within one dispatch, so the region goes from one whole line to the next
    // without a mixed one in between.
    auto say = [&](const char* w, const char* n) {
        Application->Guard([&] {
            word->SetCaption(w);
            number->SetText(n);
        });
    };
    // A reference to the peer's own list, so announcements made later can be seen through it.
    const auto& heard = PeerOf<FormPeer>(live).Announced();
    live->Show();
    say("Яйчейка", "1");
    Advance(LiveRegionSettleMs);
    EXPECT_EQ(heard, std::vector<std::string>{}) << "the opening line was read out";
    // Changes within the wait join it: heard once, as the line they end in.
    say("Яйчейка", "2");
    Advance(100);
    say("Ячейка", "3");
    // The wait counts from the first change and is not started again by the second, 100 ms later.
    // One millisecond before its end nothing has been heard; at its end the line is read as it
    // then stands, "Ячейка 3".
    Advance(LiveRegionSettleMs - 100 - 1);
    EXPECT_EQ(heard, std::vector<std::string>{});
    Advance(1);
    EXPECT_EQ(heard, std::vector<std::string>{"Ячейка 3"});
    // Back to the line last heard: nothing new to say. Input alone says nothing.
    say("Ячейка", "4");
    say("Ячейка", "3");
    Click(button);
    Advance(10 * LiveRegionSettleMs);
    EXPECT_EQ(heard, std::vector<std::string>{"Ячейка 3"});
    // Nothing may stay scheduled once the line has settled, so an open window with a live region
    // does not keep the program waking up.
    EXPECT_EQ(AppScheduler().NextDueUs(), -1) << "a timer runs while nothing changes";
    delete live;
}

} // namespace
