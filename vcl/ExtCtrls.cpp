#include "ExtCtrls.h"

#include <string>

#include "Forms.h"
#include "Scheduler.h"

namespace vcl {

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
    if (enabled_)
        Restart();
    else
        Stopped();
}

bool TTimer::Tick()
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

bool TTimer::TryTick(bool& thrown)
{
    if (!OnTimer) return true;
    // A copy: the handler may put another in its place, or destroy the timer.
    const TNotifyEvent handler = OnTimer;
    bool alive = true;
    alive_ = &alive;
    try {
        handler(this);
    } catch (...) {
        thrown = true;
    }
    if (!alive) return false;
    alive_ = nullptr;
    return true;
}

std::string TTimer::Describe() const { return (Owner() ? Owner()->Name() + "." : "") + Name(); }

} // namespace vcl
