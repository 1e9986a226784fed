// The screen diagonals of the known device models, by machine identifier, and the notched ones.
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "KivSystem/System.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "ios/Display.h"
#include "ios/GameBridge.h"

namespace {

constexpr GameBridge::ModelDiagonal kModels[] = {
    {"iPod4,1", 3.5f},    {"iPhone3,1", 3.5f},  {"iPhone3,2", 3.5f},  {"iPhone3,3", 3.5f},  {"iPhone4,1", 3.5f},
    {"iPod5,1", 4.0f},    {"iPod7,1", 4.0f},    {"iPhone5,1", 4.0f},  {"iPhone5,2", 4.0f},  {"iPhone5,3", 4.0f},
    {"iPhone5,4", 4.0f},  {"iPhone6,1", 4.0f},  {"iPhone6,2", 4.0f},  {"iPhone8,4", 4.0f},  {"iPhone7,2", 4.7f},
    {"iPhone8,1", 4.7f},  {"iPhone9,1", 4.7f},  {"iPhone9,3", 4.7f},  {"iPhone10,1", 4.7f}, {"iPhone10,4", 4.7f},
    {"iPhone7,1", 5.5f},  {"iPhone8,2", 5.5f},  {"iPhone9,2", 5.5f},  {"iPhone9,4", 5.5f},  {"iPhone10,2", 5.5f},
    {"iPhone10,5", 5.5f}, {"iPhone10,3", 5.8f}, {"iPhone10,6", 5.8f}, {"iPad2,5", 7.9f},    {"iPad2,6", 7.9f},
    {"iPad2,7", 7.9f},    {"iPad4,4", 7.9f},    {"iPad4,5", 7.9f},    {"iPad4,6", 7.9f},    {"iPad4,7", 7.9f},
    {"iPad4,8", 7.9f},    {"iPad4,9", 7.9f},    {"iPad5,1", 7.9f},    {"iPad5,2", 7.9f},    {"iPad2,1", 9.7f},
    {"iPad2,2", 9.7f},    {"iPad2,3", 9.7f},    {"iPad2,4", 9.7f},    {"iPad3,1", 9.7f},    {"iPad3,2", 9.7f},
    {"iPad3,3", 9.7f},    {"iPad3,4", 9.7f},    {"iPad3,5", 9.7f},    {"iPad3,6", 9.7f},    {"iPad4,1", 9.7f},
    {"iPad4,2", 9.7f},    {"iPad4,3", 9.7f},    {"iPad5,3", 9.7f},    {"iPad5,4", 9.7f},    {"iPad6,3", 9.7f},
    {"iPad6,4", 9.7f},    {"iPad6,11", 9.7f},   {"iPad6,12", 9.7f},   {"iPad7,3", 10.5f},   {"iPad7,4", 10.5f},
    {"iPad6,7", 12.9f},   {"iPad6,8", 12.9f},   {"iPad7,1", 12.9f},   {"iPad7,2", 12.9f},
};

constexpr std::string_view kNotchedModels[] = {"iPhone10,3", "iPhone10,6"};

// The table by identifier, made once (the rendering switches ask at every start).
const std::unordered_map<std::string_view, float>& ModelIndex() {
  static const std::unordered_map<std::string_view, float> index = [] {
    std::unordered_map<std::string_view, float> made;
    for (const GameBridge::ModelDiagonal& known : kModels) made.emplace(known.model, known.inches);
    return made;
  }();
  return index;
}

// Typical pixels per inch at scale 1, by user-interface idiom.
float TypicalDensity(std::int32_t idiom) {
  switch (idiom) {
    case -1:
    case 0:
      return 163.0f;
    case 1:
      return 132.0f;
    default:
      return 160.0f;
  }
}

}  // namespace

std::span<const GameBridge::ModelDiagonal> GameBridge::KnownModelDiagonals() { return kModels; }

float GameBridge::ApproximateScreenDiagonal() {
  // The main screen's bounds (known before the display is initialised) are points at scale 1: the
  // diagonal in points over the density.
  constexpr float kScale = 1.0f;
  const kiv::Display* display = kiv::System::GetDisplay();
  const kiv::SizeU32 size = display ? display->GetScreenSize() : kiv::SizeU32{};
  const float ppi = TypicalDensity(kiv::PlatformConfig::Instance().deviceIdiom);
  const float w = static_cast<float>(size.width) * kScale;
  const float h = static_cast<float>(size.height) * kScale;
  return std::sqrt(std::pow(w / (ppi * kScale), 2.0f) + std::pow(h / (ppi * kScale), 2.0f));
}

float GameBridge::GetScreenDiagonalInches(const std::string& model) {
  const auto& index = ModelIndex();
  if (const auto found = index.find(model); found != index.end()) return found->second;
  const float inches = ApproximateScreenDiagonal();
  // Not a fault: a machine the table does not list (every desktop) gets the approximation.
  KIV_LOG(kiv::kLogInfo56, "Unrecognized device. Calculated approximate diagonal size in inches (~%f)",
          static_cast<double>(inches));
  return inches;
}

bool GameBridge::IsNotchedPhone() {
  if (kiv::PlatformConfig::Instance().notchedPhone) return true;
  const kiv::String model = kiv::System::GetDeviceModel();
  for (std::string_view notched : kNotchedModels)
    if (notched == model.View()) return true;
  return false;
}
