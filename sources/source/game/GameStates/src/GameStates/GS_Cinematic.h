#pragma once
// GS_Cinematic: the cinematic bars over the level (state id 38, no barriers), one above and one
// below a middle part, laid out by stretch factors in the scene "cinematic/controls" on GUI layer 1.
// While it is active the game runs in its cinematic application mode. The start countdown queues it
// fully open with both bars hidden, and tells it to close (closing set, timer 0) when its count ends
// or it is closed early; 300 ms later it asks for its own pop.
//
// Opening D = 1 - (1 - t)^2, closing D = 1 - t^2, t = min(timer / 300, 1); "up" and "down" take
// D times their entry factors, "center" gets the rest, so the three always add up to the same sum.
// It stands still while a tutorial chapter other than "Basic_Controls_Save" runs.
#include <cstdint>
#include <memory>

#include "GameStates/GS_Menu.h"

class GS_Cinematic : public GS_Menu {
 public:
  static constexpr std::int32_t kStateId = 38;
  static constexpr std::uint32_t kLayer = 1;
  static constexpr std::uint32_t kAnimationMs = 300;
  static constexpr const char* kScene = "cinematic/controls";

  GS_Cinematic(bool startShown, bool hideBars);

  void OnEnter(std::int32_t previous) override;
  void OnExit() override {}
  // The menu's activation steps are replaced: touches cancelled, buttons bound, shown, and the
  // cinematic reported.
  void OnActivate(std::int32_t uncovered) override;
  void OnDeactivate() override;
  void Update(std::uint32_t ms) override;
  void Show() override;
  void Hide() override;
  // Refused (logged) unless the tutorial is on screen; the back key never leaves the cinematic.
  void OnBack() override;

  // Sets closing and restarts the timer.
  void Close();
  // How far the bars are in: 0 out, 1 fully in.
  float BarsIn() const;

  std::shared_ptr<Widget> up, center, down;
  std::uint32_t timer = 0;
  bool closing = false;
  const bool startShown;
  const bool hideBars;
  float upStretch = 0.0f, centerStretch = 0.0f, downStretch = 0.0f;
};
