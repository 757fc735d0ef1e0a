// The class library's contract as the programs rely on it, through the real
// Qt widgets on the manual clock: timers, and idle timers that sleep.
#include <gtest/gtest.h>

#include <QLabel>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExtCtrls.h"
#include "Fixture.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TimerScript.h"
#include "VclFixture.h"

using namespace vcl;
using namespace testing_support;

namespace {

TEST(Timers, FollowTheirScriptOnTheManualClock)
{
    timer_script::TickingAlways ticking;
    for (const timer_script::TimerCase& row : timer_script::kTimerCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(timer_script::Play(row, testing_support::Clock(), Advance), row.ticks);
    }
}

TEST_F(VclTest, TimersTickInsideAModalLoop)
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
    form->ShowModal();
    EXPECT_TRUE(modalInside);
    EXPECT_EQ(ticksInside, 5);
}

// Idle timers sleep ----------------------------------------------------------------------------

struct SleepTimer {
    unsigned interval;
    // What a tick does: 'k' writes "k" into its label, 'n' writes its own tick
    // count, 'c' copies the next timer's label into its own, 'e' and 'f'
    // write "empty" and "full" into the shared status label.
    char does;
};

struct SleepEvent {
    int at;
    // 'c' a click on a button, 'w' a new caption written from code, 'u' the
    // same caption written again.
    char what;
};

struct SleepCase {
    const char* name;
    std::vector<SleepTimer> timers; // in creation order
    std::vector<SleepEvent> events;
    int until;
    const char* ticks; // "timer@ms" with sleeping timers, in firing order
    bool allAsleep;    // at the end
};

const SleepCase kSleepCases[] = {
    {"an idle timer sleeps after a tick that wrote nothing", {{1, 'k'}}, {}, 300, "0@10 0@10", true},
    {"a click wakes it, and it ticks in phase", {{70, 'k'}}, {{200, 'c'}}, 400, "0@70 0@140 0@210", true},
    {"a write from code wakes it, an unchanged one does not", {{70, 'k'}}, {{160, 'u'}, {250, 'w'}}, 400,
     "0@70 0@140 0@280", true},
    {"a paced timer keeps its phase across sleep", {{100, 'k'}}, {{250, 'c'}, {730, 'c'}}, 900,
     "0@100 0@200 0@300 0@800", true},
    {"a phase point already past when the event comes is not ticked", {{100, 'k'}}, {{300, 'c'}}, 500,
     "0@100 0@200 0@400", true},
    {"a tick that writes keeps its timer awake", {{70, 'n'}}, {}, 300, "0@70 0@140 0@210 0@280", false},
    // ... and then, tried at the end of that instant, sleeps on: at 150 it
    // would copy what it copied at 100.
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

struct SleepRun {
    std::string ticks;
    std::vector<std::string> writes; // the labels' writes, "ms label=value"
    std::uint64_t handlerRuns = 0;
    bool allAsleep = false;
};

SleepRun PlaySleepCase(TForm* form, const SleepCase& row, bool sleeping)
{
    AppScheduler().SetSleeping(sleeping);
    SleepRun run;
    const std::int64_t t0 = testing_support::Clock().NowUs();
    auto ms = [t0] { return std::to_string((testing_support::Clock().NowUs() - t0) / 1000); };
    auto* status = Put<TLabel>(form, 200, 8, 100, 20);
    status->SetName("status");
    auto* other = Put<TLabel>(form, 200, 40, 100, 20);
    other->SetName("other");
    auto* button = Put<TButton>(form, 200, 70, 75, 25);
    std::vector<TLabel*> labels;
    std::vector<std::unique_ptr<TTimer>> timers;
    for (const SleepTimer& st : row.timers) {
        const size_t i = timers.size();
        labels.push_back(Put<TLabel>(form, 8, 8 + 24 * int(i), 100, 20));
        labels.back()->SetName("label" + std::to_string(i));
        auto t = std::make_unique<TTimer>(nullptr);
        t->SetInterval(st.interval);
        t->OnTimer = [&run, &labels, status, ms, i, does = st.does, count = 0](TObject*) mutable {
            // A try is no tick: it logs nothing and counts nothing.
            if (!AppScheduler().Trying()) {
                run.ticks += (run.ticks.empty() ? "" : " ") + std::to_string(i) + "@" + ms();
                ++count;
            }
            switch (does) {
            case 'k': labels[i]->SetCaption("k"); break;
            case 'n': labels[i]->SetCaption(std::to_string(count)); break;
            case 'c': labels[i]->SetCaption(labels[(i + 1) % labels.size()]->Caption()); break;
            case 'e': status->SetCaption("empty"); break;
            case 'f': status->SetCaption("full"); break;
            }
        };
        timers.push_back(std::move(t));
    }
    form->Show();
    Pump();
    AppScheduler().OnWrite = [&](const TComponent* who, const char* what, const std::string& value) {
        if (dynamic_cast<const TLabel*>(who) && std::string(what) == "Text")
            run.writes.push_back(ms() + " " + who->Name() + "=" + value);
    };
    const std::uint64_t ticks0 = AppScheduler().Ticks();
    int written = 0;
    for (int now = 1; now <= row.until; ++now) {
        Advance(1);
        for (const SleepEvent& e : row.events) {
            if (e.at != now) continue;
            if (e.what == 'c') MouseClick(button, 30, 12);
            if (e.what == 'w') other->SetCaption("w" + std::to_string(++written));
            if (e.what == 'u') other->SetCaption(other->Caption());
        }
    }
    run.handlerRuns = AppScheduler().Ticks() - ticks0;
    run.allAsleep = AppScheduler().NextDueUs() < 0;
    AppScheduler().OnWrite = nullptr;
    AppScheduler().SetSleeping(true);
    timers.clear();
    for (TLabel* l : labels) delete l;
    delete status;
    delete other;
    delete button;
    return run;
}

TEST_F(VclTest, IdleTimersSleepAndWakeInPhase)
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

TEST_F(VclTest, NothingIsDueWhileEveryTimerSleeps)
{
    const RealSleep sleep;
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    auto* button = Put<TButton>(form, 8, 40, 75, 25);
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    timer->OnTimer = [&](TObject*) { label->SetCaption("same"); };
    std::vector<std::int64_t> alarms;
    auto backend = AppScheduler().OnWakeChanged;
    AppScheduler().OnWakeChanged = [&](std::int64_t due) {
        alarms.push_back(due);
        backend(due);
    };
    ShowForm();
    Advance(100);
    EXPECT_TRUE(timer->Asleep());
    EXPECT_EQ(AppScheduler().NextDueUs(), -1);
    ASSERT_FALSE(alarms.empty());
    EXPECT_EQ(alarms.back(), -1) << "the alarm was left armed";

    // A user's click asks for a wake-up again, at the timer's next phase point.
    alarms.clear();
    const std::int64_t now = testing_support::Clock().NowUs();
    MouseClick(button, 30, 12);
    EXPECT_FALSE(timer->Asleep());
    ASSERT_FALSE(alarms.empty());
    EXPECT_GT(alarms.back(), now);
    EXPECT_LE(alarms.back(), now + MinTimerInterval * 1000);
    AppScheduler().OnWakeChanged = backend;
}

// The back end's alarm calls RunDue once per wake-up: it settles too, so the
// slow word and the fast correction come in that one call.
TEST_F(VclTest, AWakeUpOfTheAlarmSettlesItsFastTimers)
{
    const RealSleep sleep;
    auto* status = Put<TLabel>(form, 8, 8, 100, 20);
    auto* fast = new TTimer(form);
    fast->SetInterval(1);
    fast->OnTimer = [&](TObject*) { status->SetCaption("full"); };
    auto* slow = new TTimer(form);
    slow->SetInterval(100);
    slow->OnTimer = [&](TObject*) { status->SetCaption("empty"); };
    ShowForm();
    std::vector<std::string> writes;
    status->OnChange = [&](TObject*) { writes.push_back(status->Caption()); };
    for (int wake = 1; wake <= 3; ++wake) {
        SCOPED_TRACE(wake);
        writes.clear();
        // Time passes with no tick on the way; then the alarm rings.
        testing_support::Clock().SetUs(fast->Asleep() ? slow->DueUs() : fast->DueUs());
        AppScheduler().RunDue();
        if (wake == 1) {
            EXPECT_EQ(writes, (std::vector<std::string>{"full"}));
        } else {
            EXPECT_EQ(writes, (std::vector<std::string>{"empty", "full"}));
        }
        EXPECT_EQ(status->Caption(), "full");
        EXPECT_TRUE(fast->Asleep()) << "the fast timer did not confirm its correction";
    }
}

// A handler may destroy its own timer, or another one due in the same
// wake-up; the timers left go on.
TEST_F(VclTest, AHandlerMayDestroyTimers)
{
    const struct {
        const char* what;
        unsigned interval;
        bool other; // the handler destroys the other timer, not its own
    } cases[] = {{"its own, slow", 30, false}, {"its own, fast", 1, false}, {"the next one due", 30, true}};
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
        TTimer* victim = c.other ? other : doomed;
        doomed->OnTimer = [&, victim](TObject*) mutable {
            ++doomedTicks;
            label->SetCaption(std::to_string(doomedTicks)); // a write: settling comes next
            if (victim) delete victim;
            victim = nullptr;
        };
        other->OnTimer = [&](TObject*) { label->SetCaption("other"); };
        survivor->OnTimer = [&](TObject*) { label->SetCaption("s" + std::to_string(++survivorTicks)); };
        Advance(200);
        EXPECT_GE(survivorTicks, 9);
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

// The alarm of the back end takes whole milliseconds in an int: a wait is
// rounded up, never negative, and cut to the longest the alarm takes.
TEST(Timers, TheAlarmWaitIsRoundedUpAndClampedNotWrapped)
{
    const std::int64_t longest = std::numeric_limits<int>::max();
    const struct {
        std::int64_t waitUs;
        std::int64_t ms;
    } cases[] = {{-5'000, 0}, {0, 0}, {1, 1}, {1'000, 1}, {1'001, 2}, {longest * 1000, longest},
                 {(longest + 1) * 1000, longest}, {std::int64_t(std::numeric_limits<unsigned>::max()) * 1000, longest}};
    for (const auto& c : cases) EXPECT_EQ(Scheduler::AlarmDelayMs(1'000'000 + c.waitUs, 1'000'000), c.ms) << c.waitUs;
}

// On the real clock a timer far in the future is waited for, not fired at
// once nor dropped: the alarm the back end sets holds.
TEST_F(VclTest, ATimerBeyondTheAlarmsRangeWaitsOnTheRealClock)
{
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    auto* timer = new TTimer(form);
    timer->SetInterval(std::numeric_limits<unsigned>::max());
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { label->SetCaption(std::to_string(++ticks)); };
    static std::vector<std::string>* warnings = nullptr;
    std::vector<std::string> heard;
    warnings = &heard;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        warnings->push_back(m.toStdString());
    });
    AppScheduler().UseClock(nullptr);
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    for (int i = 0; i < 20; ++i) Pump();
    AppScheduler().UseManualClock(&testing_support::Clock());
    timer->SetEnabled(false);
    qInstallMessageHandler(previous);
    warnings = nullptr;
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(heard, std::vector<std::string>{});
}

// On the real clock, ticks close together share one wake-up: a timer asked
// for less than the shortest interval may come up to half of that early, any
// other half a millisecond early; none later than it asked.
TEST_F(VclTest, OnTheRealClockTicksCloseTogetherShareAWakeUp)
{
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    ManualClock real;
    real.SetUs(testing_support::Clock().NowUs());
    auto keep = AppScheduler().OnWakeChanged;
    AppScheduler().OnWakeChanged = nullptr;
    AppScheduler().UseClock(&real);
    const struct {
        unsigned interval;
        std::int64_t earlyUs; // how long before its due time the wake-up comes
        bool fires;
    } cases[] = {{1, 4'500, true}, {1, 4'501, false}, {5, 2'500, true}, {5, 2'501, false}, {20, 500, true}, {20, 501, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " ms, " + std::to_string(c.earlyUs) + " us early");
        auto* timer = new TTimer(form);
        timer->SetInterval(c.interval);
        int ticks = 0;
        timer->OnTimer = [&](TObject*) { label->SetCaption(std::to_string(++ticks)); };
        real.SetUs(timer->DueUs() - c.earlyUs);
        AppScheduler().RunDue();
        EXPECT_EQ(ticks > 0, c.fires);
        delete timer;
    }
    AppScheduler().UseManualClock(&testing_support::Clock());
    AppScheduler().OnWakeChanged = keep;
    AppScheduler().Rescheduled();
}

// What a label is given during one dispatch reaches its widget when the
// dispatch ends: a word taken back within it never shows.
TEST_F(VclTest, ALabelShowsWhatItIsGivenWhenTheDispatchEnds)
{
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    label->SetCaption("пуста");
    ShowForm();
    auto* shown = qobject_cast<QLabel*>(W(label));
    ASSERT_TRUE(shown);
    std::vector<std::string> seenInside;
    Application->Guard([&] {
        label->SetCaption("заполнена");
        seenInside.push_back(shown->text().toStdString());
        label->SetCaption("пуста");
        seenInside.push_back(shown->text().toStdString());
        label->SetCaption("заполнена");
    });
    EXPECT_EQ(seenInside, (std::vector<std::string>{"пуста", "пуста"}));
    EXPECT_EQ(shown->text().toStdString(), "заполнена");
    EXPECT_EQ(shown->width(), label->Width());
    // Outside any dispatch a write shows at once.
    label->SetCaption("пуста");
    EXPECT_EQ(shown->text().toStdString(), "пуста");
}

// A tried tick changes nothing, not even what its handler does before the
// write that differs, and an error it would show is shown by the tick alone.
TEST_F(VclTest, ATriedTickChangesNothingAndShowsItsErrorAtItsTime)
{
    ShownErrors errors;
    auto* pace = Put<TLabel>(form, 8, 8, 100, 20);
    auto* shown = Put<TLabel>(form, 8, 40, 100, 20);
    auto* paced = new TTimer(form);
    paced->SetInterval(20);
    int steps = 0;
    paced->OnTimer = [&](TObject*) { pace->SetCaption(std::to_string(++steps)); };
    // Out of phase with the steps: its phase points are 110, 220, 330, 440.
    auto* slow = new TTimer(form);
    slow->SetInterval(110);
    std::vector<std::string> runs;
    slow->OnTimer = [&](TObject*) {
        runs.push_back(std::to_string(steps * 20) + (AppScheduler().Trying() ? " try" : " tick"));
        const int tens = std::stoi(pace->Caption()) / 10;
        shown->SetVisible(tens != 2);
        if (tens == 2) throw Exception("Bad");
        shown->SetCaption(std::to_string(tens));
    };
    ShowForm();
    Advance(430);
    // It slept after 330; the steps woke it and its tries let it sleep on,
    // until the step at 400 made the try meet a change.
    EXPECT_EQ(runs, (std::vector<std::string>{"100 tick", "220 tick", "320 tick", "340 try", "360 try", "380 try",
                                              "400 try"}));
    EXPECT_EQ(shown->Caption(), "1");
    EXPECT_TRUE(shown->Visible()) << "the try hid it";
    EXPECT_TRUE(errors.texts.empty()) << "the try showed the error";
    Advance(20);
    EXPECT_EQ(runs.back(), "440 tick");
    EXPECT_FALSE(shown->Visible());
    EXPECT_EQ(errors.texts, std::vector<std::string>{"Bad."});
}

// Under verification sleepers still tick, and one that writes broke the
// sleeping rule: state changed without the class library hearing of it.
TEST_F(VclTest, VerificationCatchesASleeperThatWrites)
{
    auto* label = Put<TLabel>(form, 8, 8, 100, 20);
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    std::string source = "a";
    timer->OnTimer = [&](TObject*) { label->SetCaption(source); };
    std::vector<const Ticker*> broken;
    auto keep = AppScheduler().OnBrokenSleep;
    AppScheduler().OnBrokenSleep = [&](const Ticker* t) { broken.push_back(t); };
    const bool wasVerifying = AppScheduler().Verifying();
    AppScheduler().SetVerifying(true);
    ShowForm();
    Advance(100);
    ASSERT_TRUE(timer->Asleep());
    EXPECT_NE(AppScheduler().NextDueUs(), -1) << "a sleeper under verification still ticks";

    source = "b";
    NoteActivity(); // as every road through the class library does
    Advance(50);
    EXPECT_EQ(label->Caption(), "b");
    EXPECT_TRUE(broken.empty());

    source = "c"; // behind the class library's back
    Advance(50);
    EXPECT_EQ(broken, std::vector<const Ticker*>{timer});

    // A slow timer woken by another's write is tried; a try that changes
    // state without announcing it first broke the rule as well.
    broken.clear();
    auto* slow = new TTimer(form);
    slow->SetInterval(100);
    slow->OnTimer = [&](TObject*) {
        if (label->Caption() == "d") NoteActivity();
    };
    Advance(300);
    ASSERT_TRUE(slow->Asleep());
    source = "d";
    NoteActivity();
    Advance(20);
    EXPECT_EQ(broken, std::vector<const Ticker*>{slow});
    AppScheduler().SetVerifying(wasVerifying);
    AppScheduler().OnBrokenSleep = keep;
}

} // namespace
