#pragma once
// The engine's monotonic clock and its millisecond sleep. Both are process-wide and replaceable,
// so tests drive time instead of waiting for it: the periodic threads, the reader-writer lock's
// polling and every later timing of the engine read them.
namespace pell {

using PellClockFn = double (*)(void* context);
using PellSleepFn = void (*)(int milliseconds, void* context);

// Monotonic time in seconds (a steady clock unless a test installed its own).
double PellGetTime();
// Sleeps for the given milliseconds (the system's sleep unless a test installed its own).
void PellSleepMs(int milliseconds);

// Installs a clock or a sleep; null restores the system's. Done while no engine thread runs.
void PellSetClock(PellClockFn clock, void* context);
void PellSetSleep(PellSleepFn sleep, void* context);

}  // namespace pell
