#pragma once
// GS_PauseMenu: the in-level pause (state id 6) that the HUD's pause request queues over the
// gameplay screen. The gameplay screen below is still drawn but neither updated nor given events,
// so the run stands still. For now its result holder (written 0 when it opens; the HUD shares it)
// and its way back: a tap closes it and the run goes on. Its buttons, mission panel and music come
// with the pause menu.
#include <cstdint>
#include <memory>

#include "GameStates/GameState.h"

class GS_PauseMenu : public GameState {
 public:
  static constexpr std::int32_t kStateId = 6;
  // The tap that resumes the run.
  static constexpr std::int32_t kTapEvent = 2;

  explicit GS_PauseMenu(std::shared_ptr<std::int32_t> result);

  // A menu is shown over the run while it is on the stack (application mode 5 to 8).
  void OnEnter(std::int32_t previous) override;
  void OnExit() override;
  bool HandleEvent(EventRecord& event) override;

  const std::shared_ptr<std::int32_t>& GetResult() const { return result_; }

 private:
  std::shared_ptr<std::int32_t> result_;
};
