// The program's own message loop, for benchmarks that drive the real units
// on the real clock on either back end: run for a while, or until a
// handler says the case is done.
#pragma once

namespace bench {

// Sets up the platform for a benchmark program (before InitApplication).
void PreparePlatform();

class Loop {
public:
    // Dispatches messages, timers included, until Quit() or for ms.
    void Run(int ms);
    void Quit();

private:
    bool quit_ = false;
    void* running_ = nullptr; // the toolkit's loop while Run() runs
};

inline void Settle(int ms)
{
    Loop loop;
    loop.Run(ms);
}

} // namespace bench
