// The timer, and the bevel: a sunken or raised frame that only decorates.
#pragma once
#include <string>

#include "Classes.h"
#include "Controls.h"
#include "Scheduler.h"

namespace vcl {

// Writing an unchanged value does nothing and keeps the phase; a new interval
// on a running timer restarts its period; enabling starts a full period;
// disabling stops it with no further tick. A timer whose tick wrote nothing
// sleeps until something happens (see Scheduler.h).
class TTimer : public TComponent, public Ticker {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    unsigned Interval() const override { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    TNotifyEvent OnTimer;

    bool Running() const override { return enabled_ && interval_ > 0; }
    std::string Describe() const override;

protected:
    bool Tick() override;
    bool TryTick(bool& thrown) override;

private:
    unsigned interval_ = 1000;
    bool enabled_ = true;
    // While the handler runs: cleared if the timer is destroyed meanwhile.
    bool* alive_ = nullptr;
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
