// The pace of playback as the user gets it: zelmora's windows on the real
// clock, the sliders set d positions apart, Start clicked, and the times of
// the steps that follow compared with the d x 20 ms the sliders ask for.
// It prints figures only; nothing here passes or fails.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchLoop.h"
#include "BenchProgram.h"
#include "Forms.h"
#include "Scheduler.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

namespace {

using Steady = std::chrono::steady_clock;

// At most this many intervals, or this long, per case.
constexpr int MaxIntervals = 40;
constexpr int MaxMs = 3000;

double MsSince(Steady::time_point t0) { return std::chrono::duration<double, std::milli>(Steady::now() - t0).count(); }

// The user's clicks and drags, as the widgets report them: through the
// controls' input funnels, on either back end.
void Click(vcl::TControl* c) { c->UserClick(); }
void Slide(vcl::TTrackBar* bar, int position) { bar->UserChangedValue(position); }

using bench::Settle;

struct TResult {
    double first = 0; // ms from the Start click to the first step
    std::vector<double> intervals;
};

// Plays at distance d (negative: backwards) and notes when each step runs.
TResult Play(int d)
{
    Slide(Form2->TrackBar1, d > 0 ? 1 : 1 - d);
    Slide(Form2->TrackBar2, d > 0 ? 1 + d : 1);

    std::vector<double> steps;
    bench::Loop loop;
    Steady::time_point t0;
    // The step timers' own handlers, with the time noted first.
    TTimer* const timers[] = {Form1->Timer4, Form1->Timer5};
    const vcl::TNotifyEvent handlers[] = {Form1->Timer4->OnTimer, Form1->Timer5->OnTimer};
    for (TTimer* timer : timers) {
        auto step = timer->OnTimer;
        timer->OnTimer = [step, &steps, &loop, &t0](TObject* sender) {
            steps.push_back(MsSince(t0));
            step(sender);
            if (int(steps.size()) > MaxIntervals) loop.Quit();
        };
    }
    t0 = Steady::now();
    Click(Form2->Button4);
    loop.Run(MaxMs);
    Click(Form2->Button3);
    for (int i = 0; i < 2; ++i) timers[i]->OnTimer = handlers[i];

    TResult r;
    if (!steps.empty()) r.first = steps.front();
    for (size_t i = 1; i < steps.size(); ++i) r.intervals.push_back(steps[i] - steps[i - 1]);
    return r;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p / 100.0 * double(v.size())));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

} // namespace

int main(int, char** argv)
{
    bench::StartZelmora(argv[0]);
    Form1->Show();
    Form1->BitBtn12->Click(); // "Опции": the settings window open, as the user has it
    Settle(200);

    std::printf("playback pace on the real clock (controller tick %d ms); ratios to d x 20 ms\n",
                vcl::MinTimerInterval);
    std::printf("%5s %9s %4s %9s %7s %7s %7s %8s %9s\n", "d", "direction", "n", "asked ms", "mean", "p50", "p99",
                "missed", "first ms");
    for (int distance : {1, 2, 5, 19}) {
        for (int sign : {+1, -1}) {
            const int d = sign * distance;
            const double asked = distance * 20.0;
            const TResult r = Play(d);
            double sum = 0;
            int missed = 0;
            for (double i : r.intervals) {
                sum += i;
                if (i > 1.5 * asked) ++missed;
            }
            const double n = double(r.intervals.size());
            std::printf("%5d %9s %4zu %9.0f %7.3f %7.3f %7.3f %4d/%-3zu %9.1f\n", d, d > 0 ? "forwards" : "backwards",
                        r.intervals.size(), asked, n > 0 ? sum / n / asked : NAN, Percentile(r.intervals, 50) / asked,
                        Percentile(r.intervals, 99) / asked, missed, r.intervals.size(), r.first);
            std::fflush(stdout);
            Settle(50);
        }
    }
    return 0;
}
