#include "Game/TimeSyncGate.h"

#include <algorithm>
#include <string>

#include "GameModes/PopUpGate.h"
#include "Game/Game.h"
#include "GameStates/PopUps/GS_PopUpWaiting.h"
#include "Online/TimerManager.h"
#include "Screens/ScreenManager.h"
#include "text/LocalizationManager.h"

namespace {
TimeSyncGate* g_gate = nullptr;

bool TimeSynchronised() {
  const TimerManager* timer = TimerManager::Instance();
  return timer && timer->IsSynchronised();
}
}  // namespace

TimeSyncGate::TimeSyncGate() { g_gate = this; }

TimeSyncGate::~TimeSyncGate() {
  connections_.DisconnectAll();
  gatedIds_.clear();
  popUp_.reset();
  if (g_gate == this) g_gate = nullptr;
}

TimeSyncGate* TimeSyncGate::Instance() { return g_gate; }

void TimeSyncGate::Update() {
  if (TimeSynchronised()) {
    if (popUp_) {
      popUp_->Close();
      popUp_.reset();
    }
    return;
  }
  // One pop-up at a time, however many gated screens pile up under it.
  if (popUp_) return;

  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return;
  const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
  const ScreenPtr top = stack.empty() ? ScreenManager::Empty() : stack.back();
  // A screen on its way out is not waited for: the stack unwinding to the lobby passes here.
  if (!top || (top->lifeFlags & ScreenBase::kCloseRequested)) return;
  if (std::find(gatedIds_.begin(), gatedIds_.end(), top->id) == gatedIds_.end()) return;

  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  kiv::String message =
      texts ? texts->Table().Lookup("STR_WAITING_FOR_TIME_SYNC") : kiv::String("STR_WAITING_FOR_TIME_SYNC");
  popUp_ = std::make_shared<GS_PopUpWaiting>(PopUpWaitingDesc(std::move(message), kiv::String()),
                                             GS_PopUpWaiting::kTimeSyncKind);
  // Only the held pop-up's button is listened to.
  connections_.DisconnectAll();
  connections_.Add(popUp_->dismissedSignal.Connect([this](const std::shared_ptr<GS_PopUp>&) { OnCancel(); }));
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(popUp_, kPopUpPriority, kPopUpLayer);
}

void TimeSyncGate::OnCancel() {
  if (TimeSynchronised()) return;
  if (Game* game = Game::Instance()) game->CloseScreensAbove();
  popUp_.reset();
}
