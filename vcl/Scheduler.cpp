#include "Scheduler.h"

#include <algorithm>
#include <chrono>

#include "ExtCtrls.h"

namespace vcl {

std::int64_t SteadyClock::NowUs() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

Scheduler::Scheduler() : clock_(&steady_) {}

Scheduler& AppScheduler()
{
    static Scheduler scheduler;
    return scheduler;
}

void Scheduler::UseManualClock(ManualClock* clock)
{
    manual_ = clock;
    clock_ = clock ? static_cast<const Clock*>(clock) : &steady_;
}

void Scheduler::Add(TTimer* t) { timers_.push_back(t); }

void Scheduler::Remove(TTimer* t)
{
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
    Rescheduled();
}

std::int64_t Scheduler::NextDueUs() const
{
    std::int64_t due = -1;
    for (const TTimer* t : timers_)
        if (t->Running() && (due < 0 || t->DueUs() < due)) due = t->DueUs();
    return due;
}

void Scheduler::Rescheduled()
{
    const std::int64_t due = NextDueUs();
    if (due == lastWake_) return;
    lastWake_ = due;
    if (OnWakeChanged) OnWakeChanged(due);
}

// How early a tick may come on the real clock so that ticks close together
// share one wake-up. A timer that asked for less than the shortest interval
// may come up to half of that early: it still comes later than it asked.
static std::int64_t SlackUs(const TTimer* t)
{
    if (t->Interval() < unsigned(MinTimerInterval)) return std::int64_t(MinTimerInterval - int(t->Interval())) * 500;
    return 500;
}

// Fires the timer due first (creation order breaks ties). A handler may
// change any timer, so the list is searched afresh each time.
bool Scheduler::FireEarliestDue(std::int64_t now, bool early)
{
    TTimer* first = nullptr;
    for (TTimer* t : timers_)
        if (t->Running() && t->DueUs() <= now + (early ? SlackUs(t) : 0) &&
            (!first || t->DueUs() < first->DueUs()))
            first = t;
    if (!first) return false;
    first->Tick(now);
    return true;
}

void Scheduler::RunDue()
{
    const std::int64_t now = clock_->NowUs();
    for (int guard = 0; guard < 1000 && FireEarliestDue(now, !manual_); ++guard) {
    }
    Rescheduled();
}

void Scheduler::AdvanceUs(std::int64_t us)
{
    if (!manual_) return;
    const std::int64_t target = manual_->NowUs() + us;
    for (;;) {
        const std::int64_t due = NextDueUs();
        if (due < 0 || due > target) break;
        manual_->SetUs(std::max(due, manual_->NowUs()));
        FireEarliestDue(manual_->NowUs(), false);
    }
    manual_->SetUs(target);
    Rescheduled();
}

void Scheduler::AdvanceMs(std::int64_t ms) { AdvanceUs(ms * 1000); }

} // namespace vcl
