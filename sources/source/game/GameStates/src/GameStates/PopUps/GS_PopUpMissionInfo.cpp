#include "GameStates/PopUps/GS_PopUpMissionInfo.h"

#include <string>

#include "GameLevel/LevelDefinition.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/GS_TopBar.h"
#include "Profile/MissionManager.h"
#include "core/Log.h"
#include "text/SafeFormat.h"

namespace {

PopUpConfirmationDesc MissionDesc(std::int32_t mission) {
  PopUpConfirmationDesc desc = PopUpConfirmationDesc::InitTitled(kiv::String(GS_PopUpMissionInfo::kScene),
                                                                 kiv::SafeFormat("$STR_MISSION_%d_TITLE", mission),
                                                                 kiv::String("$STR_MISSION_INFO_BODY"), true);
  desc.message.buttonLabel = kiv::String(GS_PopUpMissionInfo::kPlayLabel);
  desc.noLabel = kiv::String(GS_PopUpMissionInfo::kCloseLabel);
  return desc;
}

}  // namespace

GS_PopUpMissionInfo::GS_PopUpMissionInfo(const kiv::String& layoutVariant, std::int32_t missionIndex)
    : GS_PopUpConfirmation(MissionDesc(missionIndex), nullptr, kKind), variant(layoutVariant), mission(missionIndex) {}

kiv::String GS_PopUpMissionInfo::LevelScene(std::int32_t index) {
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* definition = missions ? missions->GetMissionDefinition(index) : nullptr;
  if (!definition || definition->name.View().empty()) return kiv::String();
  return kiv::SafeFormat("%s.bmirel", definition->name.CStr());
}

void GS_PopUpMissionInfo::OnAccept() {
  if (Closed()) return;
  GS_PopUpConfirmation::OnAccept();
  const kiv::String scene = LevelScene(mission);
  if (scene.View().empty()) {
    KIV_LOG(kiv::kLogWarning, "[GS_PopUpMissionInfo] mission %d has no level to load", mission);
    return;
  }
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpMissionInfo] play mission %d: '%s'", mission, scene.CStr());
  GS_TopBar::Services().StartLoad(scene, GS_Loading::kLevel);
}
