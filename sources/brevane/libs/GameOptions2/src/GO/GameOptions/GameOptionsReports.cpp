#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "GO/GameOptions/DebugServer.h"
#include "GO/GameOptions/FpsTracker.h"
#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "core/PlatformConfig.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace {

// The device-spec lines: label and spec key.
constexpr std::pair<const char*, const char*> kSpecLines[] = {
    {"device ID = ", "DEVICE_ID"},
    {"client ID = ", "CLIENT_ID"},
    {"manufacturer = ", "MANUF"},
    {"deviceName = ", "MODEL"},
    {"firmware = ", "FIRMWARE"},
    {"gpuName = ", "GPU"},
    {"cpuCores = ", "CORES"},
    {"cpuFrequency = ", "CPUFMAX"},
    {"builddevice = ", "BUILD_DEVICE"},
    {"buildproduct = ", "BUILD_PRODUCT"},
    {"chipset = ", "CHIPSET"},
    {"soc = ", "SOC"},
    {"architecture = ", "ARCHITECTURE"},
    {"micro_arch = ", "MICRO_ARCHITECTURE"},
    {"memoryTotal = ", "MEM_T"},
    {"width = ", "W"},
    {"height = ", "H"},
    {"user_folder = ", "USER_FOLDER"},
    {"graphics_feature_level = ", "GRAPHICS_FEATURE_LEVEL"},
    {"total_storage_size = ", "TOTAL_STORAGE_SIZE"},
    {"other_gpus = ", "OTHER_GPUS"},
};

constexpr const char* kReportPath = "/track/registerdevice/track.php";

std::string FloatText(float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

template <class Map, class Format>
std::string Section(const char* heading, const char* rule, const Map& values, Format format) {
  std::string out = std::string(heading) + "\n" + rule + "\n" + std::to_string(values.size()) + " effects\n";
  for (const auto& [key, value] : values) out += " " + key + ": " + format(value) + "\n";
  return out + "\n";
}

}  // namespace

std::string GameOptions::CollectDeviceSpecs(CDeviceSpecs& specs) const {
  std::string out;
  for (const auto& [label, key] : kSpecLines) {
    char padded[64];
    std::snprintf(padded, sizeof padded, "%16s", label);
    SpecValue value = specs.GetEntry(key);
    if (value.kind == SpecValue::kNone) specs.SetEntry(key, SpecValue());
    out += std::string(padded) + value.text + "\n";
  }
  return out;
}

std::string GameOptions::ProfileDumpText() {
  std::string out = "Game Options File Version: " + std::to_string(configurationVersion_) + "\n";
  out +=
      std::string("Was downloaded from Quen: ") + (File::Exists(userFolder_ + "/" + kSavedFile) ? "Yes" : "No") + "\n";
  out += "\n";
  out += "Profiles loaded:\n----------------\n" + DescribeProfiles() + "\n";
  const OptionTable empty;
  const OptionTable& values = options_ ? *options_ : empty;
  out += Section("INT Effects:", "------------", values.Ints(), [](std::int32_t v) { return std::to_string(v); });
  out += Section("BOOL Effects:", "-------------", values.Bools(),
                 [](bool v) { return std::string(v ? "true" : "false"); });
  out += Section("FLOAT Effects:", "--------------", values.Floats(), FloatText);
  out += Section("STRING Effects:", "---------------", values.Texts(), [](const std::string& v) { return v; });
  out += "Device Specs:\n---------------\n" + CollectDeviceSpecs(*specs_);
  return out;
}

void GameOptions::DumpProfiles() {
  const GameOptionsDebug* debug = GameOptionsDebug::Instance();
  if (!debug || !GameOptionsDebug::IsEnabled("enable_profile_logging")) return;
  const auto seconds = static_cast<long long>(std::floor(FpsTracker::NowMs() / 1000.0));
  const std::string path = debug->DebugFolder() + "ProfileEffects_" + std::to_string(seconds) + ".log";
  Log("[Debug] will save log data to %s ", path.c_str());
  File::Write(path, ProfileDumpText());
}

std::string GameOptions::DebugReportText(std::int32_t kind, const FpsResult* result) {
  Json::Value report(Json::objectValue);
  const auto spec = [this](const char* key) { return specs_->GetEntry(key).text; };
  report["manufacturer"] = spec("MANUF");
  report["model"] = spec("MODEL");
  report["device_id"] = spec("DEVICE_ID");
  report["platform"] = "ios";
  report["client_id"] = spec("CLIENT_ID");
  report["build_device"] = spec("BUILD_DEVICE");
  report["build_product"] = spec("BUILD_PRODUCT");
  report["chipset"] = spec("CHIPSET");
  report["soc"] = spec("SOC");
  report["architecture"] = spec("ARCHITECTURE");
  report["micro_architecture"] = spec("MICRO_ARCHITECTURE");
  report["firmware"] = spec("FIRMWARE");
  report["other_gpus"] = spec("OTHER_GPUS");
  report["memory"] = spec("MEM_T");
  report["gpu"] = spec("GPU");
  report["cores"] = spec("CORES");
  report["cpufmax"] = spec("CPUFMAX");
  report["width"] = spec("W");
  report["height"] = spec("H");
  report["version"] = configurationVersion_;
  report["cpuprofile"] = GetSelectedProfile("CPU");
  report["gpuprofile"] = GetSelectedProfile("GPU");
  report["memoryprofile"] = GetSelectedProfile("MEM");
  report["colorcorrectionprofile"] = GetSelectedProfile("ColorCorrection");
  if (kind == 0) {
    report["type"] = "deviceip";
    report["device_ip"] = DebugServer::GetLocalIp();
  } else {
    report["type"] = GameOptionsDebug::IsEnabled("have_debug_json") ? "debugfps" : "fps";
    if (result && result->state == FpsResult::kComplete) {
      report["average_fps"] = result->average;
      report["deviation_fps"] = result->deviation;
      report["m_MinFps"] = result->minimum;
      report["m_MaxFps"] = result->maximum;
      report["fpscheckpoint"] = result->label;
    } else {
      Log("[Debug] Cannot track fps because of wrong data. ");
    }
  }
  return vtwebtools::JsonWriter::StyledText(report);
}

void GameOptions::PostDebugReport(std::int32_t kind, const FpsResult* result) {
  const bool realtime = GameOptionsDebug::IsEnabled("enable_realtime_server");
  if (!GameOptionsDebug::IsEnabled("enable_data_tracking") && !(kind == 0 && realtime)) return;
  const GameOptionsDebug* debug = GameOptionsDebug::Instance();
  if (!debug) return;
  // The form field carries the JSON percent-encoded, so a receiver decodes it whole.
  std::string encoded;
  if (!vtwebtools::Codec::EncodeUrlRFC3986(DebugReportText(kind, result), encoded)) return;
  const std::string body = "&json=" + encoded;
  const std::string hostValue = debug->DebugTable().GetText("server_host", std::string());
  // A report made without the realtime server connects on a client socket of its own.
  std::unique_ptr<DebugServer> temporary;
  DebugServer* server = realtime ? debug->Server() : nullptr;
  if (!server) {
    temporary = std::make_unique<DebugServer>();
    server = temporary.get();
  }
  if (!server->Connect(debug->EndpointHost())) return;
  DebugPost(*server, hostValue, kReportPath, body);
  server->ReadHeaders();
  server->Receive(DebugServer::PostTimeoutMs());
  server->Disconnect();
  server->state = DebugServer::kIdle;
}
