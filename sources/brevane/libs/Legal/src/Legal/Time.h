#pragma once
// The compliance library's clocks and its UTC time text. Each clock can be replaced (tests drive
// time instead of waiting); the replacement is made before the library's workers start.
#include <cstdint>
#include <string>
#include <string_view>

namespace Legal::Time {

using NowFunction = std::int64_t (*)();
using MonotonicFunction = double (*)();
using SteadyFunction = std::uint64_t (*)();

// Seconds since 1970-01-01 UTC.
std::int64_t Now();
// Seconds of the monotonic clock (CLOCK_MONOTONIC: it stops while the machine sleeps, as the
// phone's tick counter does); what the library's play-time timestamps count.
double Monotonic();
// Milliseconds of a steady clock: what the commerce requests count their steps and waits in.
std::uint64_t SteadyMs();

// Replaces the calendar clock or the monotonic clock; nullptr restores the system's.
void SetNowFunction(NowFunction now);
void SetMonotonicFunction(MonotonicFunction monotonic);
void SetSteadyFunction(SteadyFunction steady);

// The UTC calendar time of the seconds (before 1970 too) written with strftime's format; the empty
// text when the time cannot be broken down or the text would be longer than format length x 4 + 30.
std::string FormatUtc(std::int64_t seconds, std::string_view format);

}  // namespace Legal::Time
