#pragma once
// The touch record that the GUI manager passes by reference down the widget tree. Positions are
// global layout units; a widget captures the touch by pointing `capture` at itself and releases
// it by clearing it.
#include <cstdint>
#include <memory>

#include "WickLoader/Vec2.h"

class Widget;

enum class PointerPhase : std::int32_t { Down = 0, Move = 1, Up = 2, Cancel = 3 };

struct PointerEvent {
  std::uint32_t id = 0;
  PointerPhase phase = PointerPhase::Down;
  // The touch position of each phase, indexed by phase.
  Vec2 positions[4];
  // Movement since the touch's previous event (filled by the GUI manager).
  Vec2 delta;
  std::weak_ptr<Widget> capture;
  // A widget that must not take this event (one that just gave its capture up).
  std::shared_ptr<Widget> skip;
  std::uint8_t exclusive = 0;

  // The position of the current phase.
  Vec2& Position() { return positions[static_cast<int>(phase)]; }
  const Vec2& Position() const { return positions[static_cast<int>(phase)]; }
  // Whether a widget that still exists holds the touch.
  bool IsCaptured() const { return !capture.expired(); }
};
