// Time for every timer of a program comes from one clock, read through the
// application's scheduler: the steady clock in the programs, a manual clock in
// tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vcl {

class TComponent;

// The shortest timer interval honoured, in milliseconds. Shorter requests
// (the programs ask for 1 ms) tick at this pace: as fast as the eye can use,
// without keeping a core awake a thousand times a second.
constexpr int MinTimerInterval = 10;

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowUs() const = 0; // microseconds, monotonic
};

class SteadyClock final : public Clock {
public:
    std::int64_t NowUs() const override;
};

class ManualClock final : public Clock {
public:
    std::int64_t NowUs() const override { return now_; }
    void SetUs(std::int64_t t) { now_ = t; }

private:
    std::int64_t now_ = 0;
};

// What the scheduler ticks: a timer as it sees one. The scheduler keeps its
// bookkeeping here; the timer says how often it ticks and runs its handler.
class Ticker {
public:
    virtual ~Ticker() = default;
    virtual unsigned Interval() const = 0;
    // Enabled, with an interval.
    virtual bool Running() const = 0;
    // Who it is, for the message when it breaks the sleeping rule.
    virtual std::string Describe() const = 0;

    bool Asleep() const { return asleep_; }
    std::int64_t DueUs() const { return due_; }
    std::int64_t PeriodUs() const;

protected:
    // A full period from now; awake.
    void Restart();
    // No longer running.
    void Stopped();
    // Runs the handler as a tick, inside the application's exception guard.
    // False when the handler destroyed the timer.
    virtual bool Tick() = 0;
    // Runs the handler as a try (see below): thrown tells whether anything
    // escaped it. False when the handler destroyed the timer; true at once
    // when there is no handler.
    virtual bool TryTick(bool& thrown) = 0;

private:
    friend class Scheduler;
    // Moves the due time on past a tick at now.
    void Advance(std::int64_t now);

    std::int64_t due_ = 0;
    bool inTick_ = false;
    // Creation order, whether a regular tick came since the timer last
    // started, the generation after its last tick when that tick wrote
    // nothing (0 otherwise), and sleep.
    std::uint64_t seq_ = 0;
    bool ticked_ = false;
    std::uint64_t quietGen_ = 0;
    bool asleep_ = false;
    // Woken from sleep in the running wake-up: to be tried at its end.
    bool woken_ = false;
};

// Idle timers sleep. A tick that wrote nothing leaves its timer asleep until
// something happens: everything that can change what a tick writes moves a
// generation count (NoteActivity), and every sleeper wakes in phase when it
// moves. While every timer sleeps the back end sets no alarm (NextDueUs() is
// -1). A slow timer woken by another's write is tried at once with every
// change refused (AboutToWrite throws Refused), and sleeps on if the try
// changed nothing. After the due ticks of a wake-up the fast timers settle,
// so a slow write and its fast correction land before one paint. Why this
// is safe, and what it asks of handlers: docs/architecture.md, "Time and the
// sleeping rule".
class Scheduler {
public:
    Scheduler();

    const Clock& GetClock() const { return *clock_; }
    // The manual clock belongs to the caller and must outlive its use here.
    void UseManualClock(ManualClock* clock);
    // Another clock read as the real one (wake-ups through RunDue, ticks
    // close together sharing one), or the steady clock again with nullptr.
    void UseClock(const Clock* clock);
    bool Manual() const { return manual_ != nullptr; }

    // Manual clock only: moves time forward, running every tick that falls
    // due on the way at its own time, in time order.
    void AdvanceMs(std::int64_t ms);
    void AdvanceUs(std::int64_t us);

    // Real clock: the back end calls this when the wake-up it was asked for
    // has come.
    void RunDue();
    // Earliest tick due of the timers awake, or -1 when none is.
    std::int64_t NextDueUs() const;
    // The back end's alarm: told the earliest due time whenever it changes.
    std::function<void(std::int64_t dueUs)> OnWakeChanged;

    // Something happened that a tick may see: sleepers wake.
    void NoteActivity()
    {
        ++generation_;
        if (anyAsleep_) WakeAll();
    }
    // A change is about to be made. Every change the class library makes is
    // announced before it happens, so that a timer tried ahead of its time
    // (see above) changes nothing: there the announcement throws Refused.
    void AboutToWrite()
    {
        if (trying_) Refuse();
    }
    // A change the class library makes: announced, noted as above, and told
    // to the observer.
    void NoteActivity(const TComponent* who, const char* what, const std::string& value)
    {
        AboutToWrite();
        NoteActivity();
        if (OnWrite) OnWrite(who, what, value);
    }
    // What a tried tick's first write throws; only the try catches it.
    struct Refused {};
    // Whether a timer's handler runs as a try, not as a tick. For tests.
    bool Trying() const { return trying_ != nullptr; }
    // Tries run so far, for tests and benchmarks.
    std::uint64_t Tries() const { return tries_; }
    // Every write and dispatch that moves the generation, as it happens: the
    // control, the property or event, the value. For tests.
    std::function<void(const TComponent* who, const char* what, const std::string& value)> OnWrite;
    std::uint64_t Generation() const { return generation_; }

    // On by default; off, every timer ticks at every period.
    void SetSleeping(bool sleeping);
    bool Sleeping() const { return sleeping_; }
    // Checks the sleeping rule: sleepers still tick at their periods, and a
    // sleeper's tick that writes anything breaks the rule, which
    // OnBrokenSleep hears of (without a listener the program stops with a
    // message). Sleepers stay marked asleep, so everything else runs as it
    // does when they really sleep. On from the start in builds for testing.
    void SetVerifying(bool verifying);
    bool Verifying() const { return verifying_; }
    std::function<void(const Ticker* timer)> OnBrokenSleep;
    // The wait for a due time in whole milliseconds, as a toolkit's alarm
    // takes it: never negative, and a wait beyond its range is cut to the
    // longest it can take (the alarm then comes early and is set again).
    static int AlarmDelayMs(std::int64_t dueUs, std::int64_t nowUs);
    // Timer handlers run so far, for tests and benchmarks.
    std::uint64_t Ticks() const { return ticks_; }

    // The tickers' side.
    void Add(Ticker* t);
    void Remove(Ticker* t);
    void Rescheduled();

private:
    bool FireEarliestDue(std::int64_t now, bool early);
    bool Scheduled(const Ticker* t) const;
    // Runs a timer's handler and notes whether it wrote anything.
    void Fire(Ticker* t, std::int64_t now, bool regular);
    void Settle(std::int64_t now);
    // Tries the slow timers woken during this wake-up; those whose try wrote
    // nothing sleep on.
    void TryWoken(std::int64_t now);
    // Runs the handler as a try: true when it got through without a change.
    // The timer may be gone afterwards (gone is then set).
    bool Try(Ticker* t, bool& gone);
    [[noreturn]] void Refuse();
    void BrokenSleep(const Ticker* t);
    void WakeAll();

    SteadyClock steady_;
    const Clock* clock_;
    ManualClock* manual_ = nullptr;
    std::vector<Ticker*> timers_;
    std::int64_t lastWake_ = -2;
    std::uint64_t generation_ = 1;
    std::uint64_t ticks_ = 0;
    std::uint64_t tries_ = 0;
    // The timer whose handler runs as a try, and whether a change was refused.
    const Ticker* trying_ = nullptr;
    bool refused_ = false;
    std::uint64_t nextSeq_ = 0;
    bool anyAsleep_ = false;
    bool sleeping_ = true;
    bool verifying_ = false;

    // The timer whose regular tick runs now, and the time that tick was due.
    const Ticker* firing_ = nullptr;
    std::int64_t firingDue_ = 0;
    // Real clock: the instant a running wake-up fires its ticks at, or -1.
    std::int64_t instant_ = -1;

    friend class NestedLoop;
};

Scheduler& AppScheduler();

inline void NoteActivity() { AppScheduler().NoteActivity(); }
inline void NoteActivity(const TComponent* who, const char* what, const std::string& value)
{
    AppScheduler().NoteActivity(who, what, value);
}

} // namespace vcl
