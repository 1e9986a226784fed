/*
 * Each consent signal of the hub is bound to its own interaction code, and OnInteraction queues
 * that code for the main thread, where the event is built and emitted.
 */
#include "Tracking/ConsentActionTracker.h"

#include "Profile/TrackingMgr.h"
#include "thread/MainThreadQueue.h"

std::shared_ptr<ConsentActionTracker> ConsentActionTracker::Make(TrackingMgr& hub) {
  // The shared owner must exist before Connect: until then weak_from_this() yields an empty
  // pointer, and a report posted with it would be dropped.
  std::shared_ptr<ConsentActionTracker> tracker(new ConsentActionTracker());
  tracker->Connect(hub);
  return tracker;
}

void ConsentActionTracker::Connect(TrackingMgr& hub) {
  const auto on = [this](kiv::Signal<>& signal, std::int32_t interaction) {
    connections_ += signal.Connect([this, interaction] { OnInteraction(interaction); });
  };
  on(hub.sigConsentChanged, kChanged);
  on(hub.sigConsentPrefsAgreeAll, kPrefsAgreeAll);
  on(hub.sigConsentPrefsSave, kPrefsSave);
  on(hub.sigConsentPrefsDisagreeAll, kPrefsDisagreeAll);
  on(hub.sigConsentNoticeAgree, kNoticeAgree);
  on(hub.sigConsentNoticeDisagree, kNoticeDisagree);
  on(hub.sigConsentNoticeMoreInfo, kNoticeMoreInfo);
}

void ConsentActionTracker::OnInteraction(std::int32_t interaction) {
  // The task holds no strong reference, so a waiting report does not prolong the tracker's life.
  kiv::MainThreadQueue::Instance().Post([weak = weak_from_this(), interaction] {
    const std::shared_ptr<ConsentActionTracker> self = weak.lock();
    if (!self) return;
    TrackingParams params;
    params.SetInt("interaction_type", interaction);
    self->Emit(params);
  });
}
