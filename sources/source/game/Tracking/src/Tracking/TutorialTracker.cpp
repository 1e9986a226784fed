/*
 * Each tutorial signal is mapped to a progress id and sent with an action. A start also parks an
 * end event in storage, which completion or the end of the chapter removes again. If neither
 * arrives before the process stops, OnManagersReady emits the parked event at the next start.
 */
#include "Tracking/TutorialTracker.h"

#include <string_view>

#include "Profile/TrackingMgr.h"
#include "Tracking/TrackerReads.h"

TutorialTracker::TutorialTracker(TrackingMgr& hub) {
  connections_ += hub.sigTutorialStart.Connect([this](const kiv::String& chapter) { OnTutorialStart(chapter); });
  connections_ += hub.sigTutorialComplete.Connect([this](const kiv::String& chapter) { OnTutorialComplete(chapter); });
  connections_ +=
      hub.sigTutorialEnd.Connect([this](const kiv::String& chapter, bool skipped) { OnTutorialEnd(chapter, skipped); });
  connections_ += hub.sigManagersReady.Connect([this] { OnManagersReady(); });
}

std::int32_t TutorialTracker::ProgressOf(const kiv::String& chapter) {
  static constexpr struct {
    std::string_view name;
    std::int32_t progress;
  } kChapters[] = {{"Basic Controls", 279832},
                   {"TeamProfilePlay", 279833},
                   {"CharacterLevelUp", 279834},
                   {"TeamProfileBoosterUse", 279835},
                   {"TeamProfileBuddyUse", 279836}};
  for (const auto& entry : kChapters) {
    // Case is ignored, so "basic controls" also gives 279832.
    if (tracking_reads::SameName(chapter.View(), entry.name)) return entry.progress;
  }
  // 0 marks a chapter that is not reported; the handlers then return without sending or touching
  // the parked set.
  return 0;
}

void TutorialTracker::OnTutorialStart(const kiv::String& chapter) {
  const std::int32_t progress = ProgressOf(chapter);
  if (progress == 0) return;
  Send(kActionStart, progress);
  TrackingParams parked;
  parked.SetInt("tutorial_progress", progress);
  // Parked as an end, not a start, because it is emitted only if the chapter was cut short.
  parked.SetInt("tutorial_action", kActionEnd);
  tracking_reads::StoreParams(kStorageKey, parked);
}

void TutorialTracker::OnTutorialComplete(const kiv::String& chapter) {
  const std::int32_t progress = ProgressOf(chapter);
  if (progress == 0) return;
  Send(kActionComplete, progress);
  // The real outcome has been sent, so the parked end must go, or the next start would report the
  // chapter as ended too.
  tracking_reads::RemoveStoredParams(kStorageKey);
}

void TutorialTracker::OnTutorialEnd(const kiv::String& chapter, bool skipped) {
  const std::int32_t progress = ProgressOf(chapter);
  if (progress == 0) return;
  // Both outcomes close the chapter; only the action tells a skip from an ordinary end.
  Send(skipped ? kActionSkip : kActionEnd, progress);
  tracking_reads::RemoveStoredParams(kStorageKey);
}

void TutorialTracker::OnManagersReady() {
  const TrackingParams parked = tracking_reads::LoadStoredParams(kStorageKey);
  if (!parked.params.empty()) Emit(parked);
  // Dropped after emitting, so one interrupted chapter is reported once.
  tracking_reads::RemoveStoredParams(kStorageKey);
}

void TutorialTracker::Send(std::int32_t action, std::int32_t progress) {
  TrackingParams params;
  params.SetInt("tutorial_action", action);
  params.SetInt("tutorial_progress", progress);
  Emit(params);
}
