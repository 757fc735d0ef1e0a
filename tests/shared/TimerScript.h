// Timers following a script on the manual clock, the same on every back
// end: the cases, and the run that logs their ticks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ExtCtrls.h"
#include "Scheduler.h"

namespace timer_script {

struct TimerStep {
    int at;    // ms after the timers are made
    int timer; // index in creation order
    char what; // 'i': interval, 'e': enabled
    unsigned value;
};

struct TimerCase {
    const char* name;
    std::vector<std::pair<unsigned, bool>> timers; // interval, enabled; in creation order
    bool rewriteEvery10ms;                         // writes the unchanged values again
    std::vector<TimerStep> steps;
    int until;
    const char* ticks; // "timer@ms", in firing order
};

static_assert(vcl::MinTimerInterval == 10, "the table's tick times assume a 10 ms minimum");

inline const TimerCase kTimerCases[] = {
    {"unchanged writes keep the phase", {{70, true}}, true, {}, 300, "0@70 0@140 0@210 0@280"},
    {"a new interval restarts the period", {{100, true}}, true, {{150, 0, 'i', 70}}, 400, "0@100 0@220 0@290 0@360"},
    {"enabling starts a full period", {{50, false}}, false, {{30, 0, 'e', 1}, {90, 0, 'e', 0}, {95, 0, 'e', 1}}, 200,
     "0@80 0@145 0@195"},
    {"disabling stops", {{50, true}}, true, {{120, 0, 'e', 0}}, 400, "0@50 0@100"},
    {"a disabled timer only stores its interval", {{50, false}}, true, {{20, 0, 'i', 30}, {100, 0, 'e', 1}}, 170,
     "0@130 0@160"},
    {"below the minimum", {{1, true}}, false, {}, 35, "0@10 0@20 0@30"},
    {"creation order breaks ties", {{60, true}, {20, true}}, false, {}, 120,
     "1@20 1@40 0@60 1@60 1@80 1@100 0@120 1@120"},
    {"creation order, not restart order", {{30, true}, {60, true}}, false, {{10, 0, 'i', 50}}, 60, "0@60 1@60"},
    {"a zero interval never ticks", {{0, true}}, false, {{50, 0, 'i', 20}}, 100, "0@70 0@90"},
};

// Handlers here only log, which is no write the class library sees: the
// timers would sleep after their first tick. The pace is that of timers
// ticking at every period; sleeping has tests of its own.
struct TickingAlways {
    TickingAlways() { vcl::AppScheduler().SetSleeping(false); }
    ~TickingAlways() { vcl::AppScheduler().SetSleeping(true); }
    TickingAlways(const TickingAlways&) = delete;
    TickingAlways& operator=(const TickingAlways&) = delete;
};

// Plays `row` a millisecond at a time with `advance`; the ticks it saw, as
// "timer@ms" in firing order.
inline std::string Play(const TimerCase& row, const vcl::ManualClock& clock, void (*advance)(int))
{
    const std::int64_t t0 = clock.NowUs();
    std::string log;
    std::vector<std::unique_ptr<vcl::TTimer>> timers;
    for (const auto& [interval, enabled] : row.timers) {
        auto t = std::make_unique<vcl::TTimer>(nullptr);
        t->SetEnabled(enabled);
        t->SetInterval(interval);
        t->OnTimer = [&log, &clock, t0, i = timers.size()](vcl::TObject*) {
            log += (log.empty() ? "" : " ") + std::to_string(i) + "@" + std::to_string((clock.NowUs() - t0) / 1000);
        };
        timers.push_back(std::move(t));
    }
    for (int now = 1; now <= row.until; ++now) {
        advance(1);
        for (const TimerStep& s : row.steps) {
            if (s.at != now) continue;
            if (s.what == 'i')
                timers[std::size_t(s.timer)]->SetInterval(s.value);
            else
                timers[std::size_t(s.timer)]->SetEnabled(s.value != 0);
        }
        if (row.rewriteEvery10ms && now % 10 == 0)
            for (auto& t : timers) {
                t->SetInterval(t->Interval());
                t->SetEnabled(t->Enabled());
            }
    }
    return log;
}

} // namespace timer_script
