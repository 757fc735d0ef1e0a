// One turn of the message loop, and a loop run inside one: what the back end
// puts off until the outermost turn ends.
#pragma once
#include <cstdint>

namespace vcl {

// One dispatch of the message loop: a user's input with all it runs, or one
// wake-up of the timers with its settling. What the back end puts off (a
// label's text and place) reaches the widgets once the outermost dispatch
// ends, so writes taken back within it cost no repaint and no further turn
// of the loop. A nested message loop starts afresh.
class Dispatch {
public:
    Dispatch() { ++Depth(); }
    ~Dispatch();
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    static bool Running() { return Depth() > 0; }
    static int& Depth();
};

// Around a nested message loop run from a handler (a modal window, a
// message box): inside it, time is the clock's again, not the instant of
// the wake-up that ran the handler.
class NestedLoop {
public:
    NestedLoop();
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

private:
    std::int64_t outer_;
    int outerDepth_;
};

} // namespace vcl
