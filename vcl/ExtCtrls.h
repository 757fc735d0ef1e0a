// Timers: an interval in milliseconds and an enabled flag.
#pragma once
#include <cstdint>

#include "Classes.h"

namespace vcl {

// Writing an unchanged value does nothing and keeps the phase; a new interval
// on a running timer restarts its period; enabling starts a full period;
// disabling stops it with no further tick.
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
    std::int64_t DueUs() const { return due_; }
    void Tick(std::int64_t now);

private:
    void Restart();
    unsigned interval_ = 1000;
    bool enabled_ = true;
    bool inTick_ = false;
    std::int64_t due_ = 0;
};

} // namespace vcl
