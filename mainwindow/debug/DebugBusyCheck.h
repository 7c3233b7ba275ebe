#pragma once

struct ControlState;
class OrvanDebugger;
class OrvanIDE;

// The one answer of the debug control to a request that comes while the module is still busy
// with an earlier one: "Orvan busy." in the information log. Run control and the breakpoint
// rules ask it alike, so that both refuse in the same states.
class DebugBusyCheck
{
public:
    // True, after saying so, while a session is active and a breakpoint transfer or other
    // operation is pending or the debugger has commands queued behind the one in progress; with
    // stepCounts also while a step has not ended.
    static bool refused(OrvanIDE &window, const ControlState &control, const OrvanDebugger &debugger, bool stepCounts);
};
