// The priority of the engine's worker threads, as the host chooses it.
#pragma once

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal };

// Sets the calling thread's priority: idle = SCHED_IDLE, lowest = nice 19,
// lower = nice 10, normal = nice 0. False when the system refused.
bool ApplyThreadPriority(TThreadPriority priority);
