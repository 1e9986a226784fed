/*
 * Collects the device's facts into request parameters and registers them with the service.
 * Parameters is static and works from its arguments alone, so it can be used without a task or a
 * client.
 */
#include "Online/Tasks/Impl/TaskUpdateDeviceInfo.h"

#include "online-client/core/Nyra.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Keld.h"

TaskUpdateDeviceInfo::TaskUpdateDeviceInfo() : NyraRequestTask("UpdateDeviceInfo", 20) {}

Json::Value TaskUpdateDeviceInfo::Parameters(std::int32_t accountType, const NyraDeviceInfo& info) {
  Json::Value params(Json::objectValue);
  params["accountType"] = accountType;
  const auto text = [&params](const char* name, const std::string& value) {
    if (!value.empty()) params[name] = value;
  };
  text("model", info.model);
  text("carrier", info.carrier);
  text("country", info.country);
  text("language", info.language);
  text("firmware", info.osVersion);
  // The screen size holds the width in its low 32 bits and the height in its high ones.
  const auto width = static_cast<std::uint32_t>(info.screenSize & 0xFFFFFFFFu);
  // For 0x0000043800000780 the low half 0x780 gives a width of 1920 and the high half 0x438 a
  // height of 1080.
  const auto height = static_cast<std::uint32_t>(info.screenSize >> 32);
  // Each side is tested separately, so one can be sent without the other.
  if (width != 0) params["width"] = width;
  if (height != 0) params["height"] = height;
  return params;
}

void TaskUpdateDeviceInfo::Execute() {
  Send([this](Nyra& client) {
    NyraRequest request = MakeRequest();
    // Read anew for each attempt, so a retry sends the facts as they are by then.
    request.State().params = Parameters(accountType_, client.GetDeviceInfo());
    return client.GetServices().Get<Nyra_Keld>()->HandleRegisterDevice(request);
  });
}
