#include "Dispatch.h"

#include "Peer.h"
#include "Scheduler.h"

namespace vcl {

// What the running dispatch put off shows before the nested loop takes over.
NestedLoop::NestedLoop() : outer_(AppScheduler().instant_), outerDepth_(Dispatch::Depth())
{
    AppScheduler().instant_ = -1;
    Dispatch::Depth() = 0;
    if (Backend* b = CurrentBackend()) b->EndOfDispatch();
}

NestedLoop::~NestedLoop()
{
    AppScheduler().instant_ = outer_;
    Dispatch::Depth() = outerDepth_;
}

int& Dispatch::Depth()
{
    static int depth = 0;
    return depth;
}

Dispatch::~Dispatch()
{
    if (--Depth() == 0)
        if (Backend* b = CurrentBackend()) b->EndOfDispatch();
}

} // namespace vcl
