/*
 * Packs a screen change into one tracking event and hands it to the tracking manager, or only logs
 * it when there is no manager.
 */
#include "GameStates/PopUps/TrackScreenChange.h"

#include "Profile/AppTrackingManager.h"
#include "core/Log.h"

void TrackScreenChange(std::int32_t screenFrom, std::int32_t screenTo) {
  AppTrackingManager* tracking = AppTrackingManager::Instance();
  if (!tracking) {
    KIV_LOG(kiv::kLogInfo, "[Tracking] no tracking manager: screen change %d -> %d not sent", screenFrom, screenTo);
    return;
  }
  TrackingParams event;
  event.eventId = kScreenChangeEvent;
  event.SetInt("screen_from", screenFrom);
  event.SetInt("screen_to", screenTo);
  tracking->AddEvent(event);
}
