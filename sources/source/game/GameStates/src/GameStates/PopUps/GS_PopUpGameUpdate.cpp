#include "GameStates/PopUps/GS_PopUpGameUpdate.h"

#include <utility>

#include "core/Log.h"

namespace {
const char* YesNo(bool value) { return value ? "true" : "false"; }
}  // namespace

GS_PopUpGameUpdate::GS_PopUpGameUpdate(bool isVantorelStore, kiv::String onlineTexts, kiv::String downloadLink,
                                       bool isMandatory, bool needWifi)
    : GS_PopUp(kKind),
      isVantorelStore(isVantorelStore),
      onlineTexts(std::move(onlineTexts)),
      downloadLink(std::move(downloadLink)),
      isMandatory(isMandatory),
      needWifi(needWifi) {
  sceneName = isMandatory ? "popups/nvs_upgrade" : "popups/nvs_optional";
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpGameUpdate] m_isVantorelStore: %s", YesNo(isVantorelStore));
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpGameUpdate] isMandatory %s", YesNo(isMandatory));
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpGameUpdate] needWifi %s", YesNo(needWifi));
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpGameUpdate] downLoadLink %s", this->downloadLink.CStr());
}

std::shared_ptr<GS_PopUpGameUpdate> GS_PopUpGameUpdate::Open(bool isVantorelStore, const kiv::String& onlineTexts,
                                                             const kiv::String& downloadLink, bool isMandatory,
                                                             bool needWifi, bool) {
  return std::make_shared<GS_PopUpGameUpdate>(isVantorelStore, onlineTexts, downloadLink, isMandatory, needWifi);
}
