#include "Scheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "Dispatch.h"
#include "Peer.h"

namespace vcl {

namespace {
// A slow timer's write takes two rounds: the fast correction, then its idle
// confirmation. A fast timer whose handler writes on every tick stops here,
// still short of the ten ticks per period its 1 ms asked for.
constexpr int SettleRounds = 4;
} // namespace

std::int64_t SteadyClock::NowUs() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

Scheduler::Scheduler() : clock_(&steady_)
{
#ifdef VCL_VERIFY_SLEEP
    verifying_ = true;
#endif
}

std::int64_t Ticker::PeriodUs() const { return std::int64_t(std::max<unsigned>(Interval(), MinTimerInterval)) * 1000; }

void Ticker::Restart()
{
    due_ = AppScheduler().GetClock().NowUs() + PeriodUs();
    ticked_ = false;
    quietGen_ = 0;
    asleep_ = false;
    AppScheduler().Rescheduled();
}

void Ticker::Stopped()
{
    asleep_ = false;
    AppScheduler().Rescheduled();
}

void Ticker::Advance(std::int64_t now)
{
    // The next period is counted from this tick's due time, so the pace does
    // not drift; a tick that came late by more than a period is not made up.
    std::int64_t next = due_ + PeriodUs();
    if (next <= now) next = now + PeriodUs();
    due_ = next;
}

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

void Scheduler::UseClock(const Clock* clock)
{
    manual_ = nullptr;
    clock_ = clock ? clock : &steady_;
}

void Scheduler::Add(Ticker* t)
{
    t->seq_ = nextSeq_++;
    timers_.push_back(t);
    NoteActivity();
}

void Scheduler::Remove(Ticker* t)
{
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
    if (firing_ == t) firing_ = nullptr;
    NoteActivity();
    Rescheduled();
}

void Scheduler::SetSleeping(bool sleeping)
{
    if (!sleeping && anyAsleep_) WakeAll();
    sleeping_ = sleeping;
}

void Scheduler::SetVerifying(bool verifying)
{
    verifying_ = verifying;
    Rescheduled();
}

int Scheduler::AlarmDelayMs(std::int64_t dueUs, std::int64_t nowUs)
{
    // Rounded up: an alarm that came a fraction early would find nothing due.
    const std::int64_t waitUs = dueUs - nowUs;
    if (waitUs <= 0) return 0;
    const std::int64_t ms = waitUs / 1000 + (waitUs % 1000 != 0);
    return int(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

// Whether the timer's ticks are to come: it runs and is awake, or it sleeps
// under verification.
bool Scheduler::Scheduled(const Ticker* t) const { return t->Running() && (!t->asleep_ || verifying_); }

std::int64_t Scheduler::NextDueUs() const
{
    std::int64_t due = -1;
    for (const Ticker* t : timers_)
        if (Scheduled(t) && (due < 0 || t->DueUs() < due)) due = t->DueUs();
    return due;
}

void Scheduler::Rescheduled()
{
    const std::int64_t due = NextDueUs();
    if (due == lastWake_) return;
    lastWake_ = due;
    if (OnWakeChanged) OnWakeChanged(due);
}

void Scheduler::WakeAll()
{
    anyAsleep_ = false;
    // Within a wake-up its own instant: ticks due between it and the handler
    // that wrote have not come yet.
    const std::int64_t now = instant_ >= 0 ? instant_ : clock_->NowUs();
    for (Ticker* t : timers_) {
        if (!t->asleep_) continue;
        t->asleep_ = false;
        t->woken_ = true;
        // Phase points before now came and went with nothing to write. One at
        // now came too, unless it is still to come in this instant: after the
        // timer ticking now, in firing order.
        const std::int64_t period = t->PeriodUs();
        if (t->due_ < now) t->due_ += (now - t->due_ + period - 1) / period * period;
        const bool stillToCome = firing_ && firingDue_ == now && t->seq_ > firing_->seq_;
        if (t->due_ == now && !stillToCome) t->due_ += period;
    }
    Rescheduled();
}

// How early a tick may come on the real clock so that ticks close together
// share one wake-up. A timer that asked for less than the shortest interval
// may come up to half of that early: it still comes later than it asked.
static std::int64_t SlackUs(const Ticker* t)
{
    if (t->Interval() < unsigned(MinTimerInterval)) return std::int64_t(MinTimerInterval - int(t->Interval())) * 500;
    return 500;
}

void Scheduler::Fire(Ticker* t, std::int64_t now, bool regular)
{
    const std::int64_t due = t->due_;
    if (regular) t->Advance(now);
    // A tick whose handler is still running (a message box inside it) is not
    // entered again.
    if (t->inTick_) return;
    const std::uint64_t before = generation_;
    const bool slept = t->asleep_;
    const Ticker* outerFiring = firing_;
    const std::int64_t outerDue = firingDue_;
    if (regular) {
        firing_ = t;
        firingDue_ = due;
    }
    ++ticks_;
    t->inTick_ = true;
    const bool alive = t->Tick();
    firing_ = outerFiring;
    firingDue_ = outerDue;
    // The handler destroyed the timer: nothing of it is left to note.
    if (!alive) return;
    t->inTick_ = false;
    if (regular) t->ticked_ = true;
    if (generation_ != before) {
        t->quietGen_ = 0;
        // Nothing happened since the timer fell asleep, yet its tick wrote:
        // something changed state behind the class library's back.
        if (slept) BrokenSleep(t);
        return;
    }
    t->quietGen_ = generation_;
    if (sleeping_ && t->Running()) {
        t->asleep_ = true;
        anyAsleep_ = true;
    }
}

void Scheduler::BrokenSleep(const Ticker* t)
{
    if (OnBrokenSleep) return OnBrokenSleep(t);
    std::fprintf(stderr, "timer %s wrote in a tick while it slept: state changed without NoteActivity()\n",
                 t->Describe().c_str());
    std::abort();
}

// Fires the timer due first (creation order breaks ties). A handler may
// change any timer, so the list is searched afresh each time.
bool Scheduler::FireEarliestDue(std::int64_t now, bool early)
{
    Ticker* first = nullptr;
    for (Ticker* t : timers_)
        if (Scheduled(t) && t->DueUs() <= now + (early ? SlackUs(t) : 0) &&
            (!first || t->DueUs() < first->DueUs()))
            first = t;
    if (!first) return false;
    Fire(first, now, true);
    return true;
}

void Scheduler::Settle(std::int64_t now)
{
    for (int round = 0; round < SettleRounds; ++round) {
        const std::uint64_t before = generation_;
        bool ticked = false;
        // By index: a handler may create or destroy timers.
        for (size_t i = 0; i < timers_.size(); ++i) {
            Ticker* t = timers_[i];
            if (!t->Running() || t->Interval() >= unsigned(MinTimerInterval) || !t->ticked_ || t->inTick_ ||
                t->quietGen_ == generation_)
                continue;
            Fire(t, now, false);
            ticked = true;
        }
        if (!ticked || generation_ == before) break;
    }
}

void Scheduler::TryWoken(std::int64_t now)
{
    if (!sleeping_) return;
    // By index: a handler that breaks the rules may still create or destroy
    // timers.
    for (size_t i = 0; i < timers_.size(); ++i) {
        Ticker* t = timers_[i];
        if (!t->woken_) continue;
        t->woken_ = false;
        // Fast timers settled already; a tick still to come at this instant
        // may follow another's write in it.
        if (!t->Running() || t->asleep_ || t->inTick_ || t->Interval() < unsigned(MinTimerInterval) || t->due_ <= now)
            continue;
        bool gone = false;
        const bool quiet = Try(t, gone);
        if (gone) {
            i = size_t(-1); // the list changed: look again from the start
            continue;
        }
        if (quiet) {
            t->asleep_ = true;
            anyAsleep_ = true;
        }
    }
}

bool Scheduler::Try(Ticker* t, bool& gone)
{
    ++tries_;
    const std::uint64_t before = generation_;
    trying_ = t;
    refused_ = false;
    // Refused, or the tick would have shown an error: not quiet either way.
    bool thrown = false;
    const bool alive = t->TryTick(thrown);
    trying_ = nullptr;
    gone = !alive;
    if (gone) return false;
    // Something changed without being announced first: the try may have
    // made a change ahead of its time.
    if (verifying_ && generation_ != before && !refused_) BrokenSleep(t);
    return !thrown && !refused_ && generation_ == before;
}

void Scheduler::Refuse()
{
    refused_ = true;
    throw Refused{};
}

void Scheduler::RunDue()
{
    // The alarm that called is spent: whatever comes next is asked for anew.
    lastWake_ = -2;
    const std::int64_t now = clock_->NowUs();
    const std::int64_t outer = instant_;
    instant_ = now;
    const Dispatch dispatch;
    for (int guard = 0; guard < 1000 && FireEarliestDue(now, !manual_); ++guard) {
    }
    Settle(now);
    TryWoken(now);
    instant_ = outer;
    Rescheduled();
}

void Scheduler::AdvanceUs(std::int64_t us)
{
    if (!manual_) return;
    const std::int64_t target = manual_->NowUs() + us;
    for (;;) {
        const std::int64_t due = NextDueUs();
        if (due < 0 || due > target) break;
        // One wake-up per instant: the ticks due then, then settling.
        const std::int64_t now = std::max(due, manual_->NowUs());
        manual_->SetUs(now);
        const Dispatch dispatch;
        while (FireEarliestDue(now, false)) {
        }
        Settle(now);
        TryWoken(now);
    }
    manual_->SetUs(target);
    Rescheduled();
}

void Scheduler::AdvanceMs(std::int64_t ms) { AdvanceUs(ms * 1000); }

} // namespace vcl
