// Time for every timer of a program comes from one clock, read through the
// application's scheduler: the steady clock in the programs, a manual clock in
// tests.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace vcl {

class TTimer;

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

class Scheduler {
public:
    Scheduler();

    const Clock& GetClock() const { return *clock_; }
    // The manual clock belongs to the caller and must outlive its use here.
    void UseManualClock(ManualClock* clock);
    bool Manual() const { return manual_ != nullptr; }

    // Manual clock only: moves time forward, running every tick that falls
    // due on the way at its own time, in time order.
    void AdvanceMs(std::int64_t ms);
    void AdvanceUs(std::int64_t us);

    // Real clock: the back end calls this when the wake-up it was asked for
    // has come.
    void RunDue();
    // Earliest tick due, or -1 when no timer runs.
    std::int64_t NextDueUs() const;
    // The back end's alarm: told the earliest due time whenever it changes.
    std::function<void(std::int64_t dueUs)> OnWakeChanged;

    // TTimer's side.
    void Add(TTimer* t);
    void Remove(TTimer* t);
    void Rescheduled();

private:
    bool FireEarliestDue(std::int64_t now, bool early);

    SteadyClock steady_;
    const Clock* clock_;
    ManualClock* manual_ = nullptr;
    std::vector<TTimer*> timers_;
    std::int64_t lastWake_ = -2;
};

Scheduler& AppScheduler();

} // namespace vcl
