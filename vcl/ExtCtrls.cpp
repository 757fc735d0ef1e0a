#include "ExtCtrls.h"

#include <algorithm>

#include "Forms.h"
#include "Scheduler.h"

namespace vcl {

namespace {
std::int64_t PeriodUs(unsigned interval)
{
    return std::int64_t(std::max<unsigned>(interval, MinTimerInterval)) * 1000;
}
} // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    AppScheduler().Add(this);
    Restart();
}

TTimer::~TTimer() { AppScheduler().Remove(this); }

void TTimer::Restart()
{
    due_ = AppScheduler().GetClock().NowUs() + PeriodUs(interval_);
    AppScheduler().Rescheduled();
}

void TTimer::SetInterval(unsigned ms)
{
    if (ms == interval_) return;
    interval_ = ms;
    if (enabled_) Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_)
        Restart();
    else
        AppScheduler().Rescheduled();
}

void TTimer::Tick(std::int64_t now)
{
    // The next period is counted from this tick's due time, so the pace does
    // not drift; a tick that came late by more than a period is not made up.
    std::int64_t next = due_ + PeriodUs(interval_);
    if (next <= now) next = now + PeriodUs(interval_);
    due_ = next;
    // A tick whose handler is still running (a message box inside it) is not
    // entered again.
    if (inTick_) return;
    inTick_ = true;
    Application->Guard([&] {
        if (OnTimer) OnTimer(this);
    });
    inTick_ = false;
}

} // namespace vcl
