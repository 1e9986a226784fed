#pragma once
// GS_PopUpCloudSaveConflict: the running profile's summary beside the downloaded cloud copy's; the
// player keeps the local save (answer 1) or takes the cloud one (answer 2).
#include <cstdint>
#include <memory>
#include <string>

#include "GameStates/PopUps/GS_PopUp.h"
#include "Profile/SaveSummary.h"

class GS_PopUpCloudSaveConflict : public GS_PopUp {
 public:
  static constexpr std::int32_t kPopUpKind = 40;
  static constexpr const char* kScene = "cloud_save/conflict_popup_big";

  GS_PopUpCloudSaveConflict(std::shared_ptr<std::int32_t> answer, std::string localLabel, std::string cloudLabel,
                            const SaveSummary& local, const SaveSummary& cloud)
      : GS_PopUp(kPopUpKind),
        localLabel(std::move(localLabel)),
        cloudLabel(std::move(cloudLabel)),
        local(local),
        cloud(cloud) {
    sceneName = kScene;
    answerSlot = std::move(answer);
  }
  void OnUseLocal() { Answer(1); }
  void OnUseCloud() { Answer(2); }

  std::string localLabel;
  std::string cloudLabel;
  SaveSummary local;
  SaveSummary cloud;
};
