#pragma once
// IncentivePopUps: when the lobby or the level select comes back into view, whether one of the two
// incentive pop-ups may be shown, and the record of it in the save game. Kind 0 invites a first
// currency purchase (only for players who never bought any, while the store is usable and no
// tutorial chapter runs); kind 1 is never allowed. A kind may be taken twice within a day of a pause
// of a day or more, then waits until a day after its last time; nothing is tried within 180 s of the
// later of the two last times, nor before the second launch. The decision is recorded only: there
// is no pop-up screen behind it.
//
// Times are the local wall clock as seconds since 1970 (the local date and time counted as if they
// were UTC), compared in unsigned 32-bit arithmetic, so a clock set back before a recorded time
// refuses that kind until the clock passes it again. Main thread only.
#include <cstdint>
#include <functional>

class IncentivePopUps {
 public:
  static constexpr std::uint32_t kQuietSeconds = 180;
  static constexpr std::int32_t kMinLaunches = 2;

  // Local seconds since 1970; an empty source restores the profile clock shifted by the local
  // time zone's offset. Answers the source it replaces.
  using Source = std::function<std::int64_t()>;
  static Source SetLocalClock(Source source);
  static std::int64_t LocalNow();

  // Tries the kind not shown last, then the one shown last (a saved value other than 0 and 1 tries
  // kind 0 and then nothing more).
  static void TryShowAny();
  // Whether the kind was allowed; when it was, the profile records it.
  static bool TryShow(std::int32_t kind);
};
