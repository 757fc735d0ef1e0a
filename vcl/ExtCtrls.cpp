#include "ExtCtrls.h"

#include <algorithm>
#include <string>

#include "Forms.h"
#include "Scheduler.h"

namespace vcl {

std::int64_t TTimer::PeriodUs() const { return std::int64_t(std::max<unsigned>(interval_, MinTimerInterval)) * 1000; }

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    AppScheduler().Add(this);
    Restart();
}

TTimer::~TTimer()
{
    if (alive_) *alive_ = false;
    AppScheduler().Remove(this);
}

void TTimer::Restart()
{
    due_ = AppScheduler().GetClock().NowUs() + PeriodUs();
    ticked_ = false;
    quietGen_ = 0;
    asleep_ = false;
    AppScheduler().Rescheduled();
}

void TTimer::SetInterval(unsigned ms)
{
    if (ms == interval_) return;
    NoteActivity(this, "Interval", std::to_string(ms));
    interval_ = ms;
    if (enabled_) Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    NoteActivity(this, "Enabled", enabled ? "1" : "0");
    enabled_ = enabled;
    if (enabled_) {
        Restart();
    } else {
        asleep_ = false;
        AppScheduler().Rescheduled();
    }
}

void TTimer::Advance(std::int64_t now)
{
    // The next period is counted from this tick's due time, so the pace does
    // not drift; a tick that came late by more than a period is not made up.
    std::int64_t next = due_ + PeriodUs();
    if (next <= now) next = now + PeriodUs();
    due_ = next;
}

bool TTimer::RunHandler()
{
    // The handler may destroy its timer, and the handler with it: it runs
    // from here and goes back unless it put another in its place.
    bool alive = true;
    alive_ = &alive;
    TNotifyEvent handler = std::move(OnTimer);
    OnTimer = nullptr;
    Application->Guard([&] {
        if (handler) handler(this);
    });
    if (!alive) return false;
    alive_ = nullptr;
    if (!OnTimer) OnTimer = std::move(handler);
    return true;
}

} // namespace vcl
