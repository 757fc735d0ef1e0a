// The timer, and the bevel: a sunken or raised frame that only decorates.
#pragma once
#include <string>

#include <cstdint>

#include "Classes.h"
#include "Controls.h"

namespace vcl {

// Writing an unchanged value does nothing and keeps the phase; a new interval
// on a running timer restarts its period; enabling starts a full period;
// disabling stops it with no further tick. A timer whose tick wrote nothing
// sleeps until something happens (Scheduler.h says when and why).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    TNotifyEvent OnTimer;

    // The scheduler's side.
    bool Running() const { return enabled_ && interval_ > 0; }
    bool Asleep() const { return asleep_; }
    std::int64_t DueUs() const { return due_; }
    std::int64_t PeriodUs() const;

private:
    friend class Scheduler;
    void Restart();
    // Moves the due time on past a tick at now.
    void Advance(std::int64_t now);
    // False when the handler destroyed the timer.
    bool RunHandler();

    unsigned interval_ = 1000;
    bool enabled_ = true;
    bool inTick_ = false;
    // While the handler runs: cleared if the timer is destroyed meanwhile.
    bool* alive_ = nullptr;
    std::int64_t due_ = 0;
    // The scheduler's bookkeeping: creation order, whether a regular tick
    // came since the timer last started, the generation after its last tick
    // when that tick wrote nothing (0 otherwise), and sleep.
    std::uint64_t seq_ = 0;
    bool ticked_ = false;
    std::uint64_t quietGen_ = 0;
    bool asleep_ = false;
    // Woken from sleep in the running wake-up: to be tried at its end.
    bool woken_ = false;
};

class TBevel : public TControl {
public:
    explicit TBevel(TComponent* owner) : TControl(owner, TPeerKind::Bevel) {}
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::None; }
    void SetStyle(TBevelStyle s)
    {
        NoteActivity(this, "Style", std::to_string(int(s)));
        peer_->SetBevelStyle(s);
    }

protected:
    bool Decoration() const override { return true; }
};

} // namespace vcl
