// The screen diagonals of the known device models, by machine identifier.
#include <string_view>

#include "core/Log.h"
#include "ios/GameBridge.h"

namespace {

struct ModelDiagonal {
  std::string_view model;
  float inches;
};

constexpr ModelDiagonal kModels[] = {
    // phones
    {"iPhone5,1", 4.0f},
    {"iPhone5,2", 4.0f},
    {"iPhone5,3", 4.0f},
    {"iPhone5,4", 4.0f},
    {"iPhone6,1", 4.0f},
    {"iPhone6,2", 4.0f},
    {"iPhone7,1", 5.5f},
    {"iPhone7,2", 4.7f},
    {"iPhone8,1", 4.7f},
    {"iPhone8,2", 5.5f},
    {"iPhone8,4", 4.0f},
    {"iPhone9,1", 4.7f},
    {"iPhone9,2", 5.5f},
    {"iPhone9,3", 4.7f},
    {"iPhone9,4", 5.5f},
    {"iPhone10,1", 4.7f},
    {"iPhone10,2", 5.5f},
    {"iPhone10,3", 5.8f},
    {"iPhone10,4", 4.7f},
    {"iPhone10,5", 5.5f},
    {"iPhone10,6", 5.8f},
    {"iPhone11,2", 5.8f},
    {"iPhone11,4", 6.5f},
    {"iPhone11,6", 6.5f},
    {"iPhone11,8", 6.1f},
    {"iPhone12,1", 6.1f},
    {"iPhone12,3", 5.8f},
    {"iPhone12,5", 6.5f},
    {"iPhone12,8", 4.7f},
    {"iPhone13,1", 5.4f},
    {"iPhone13,2", 6.1f},
    {"iPhone13,3", 6.1f},
    {"iPhone13,4", 6.7f},
    {"iPhone14,2", 6.1f},
    {"iPhone14,3", 6.7f},
    {"iPhone14,4", 5.4f},
    {"iPhone14,5", 6.1f},
    {"iPhone14,6", 4.7f},
    {"iPhone14,7", 6.1f},
    {"iPhone14,8", 6.7f},
    {"iPhone15,2", 6.1f},
    {"iPhone15,3", 6.7f},
    // music players
    {"iPod5,1", 4.0f},
    {"iPod7,1", 4.0f},
    {"iPod9,1", 4.0f},
    // tablets
    {"iPad2,5", 7.9f},
    {"iPad2,6", 7.9f},
    {"iPad2,7", 7.9f},
    {"iPad3,4", 9.7f},
    {"iPad3,5", 9.7f},
    {"iPad3,6", 9.7f},
    {"iPad4,1", 9.7f},
    {"iPad4,2", 9.7f},
    {"iPad4,3", 9.7f},
    {"iPad4,4", 7.9f},
    {"iPad4,5", 7.9f},
    {"iPad4,6", 7.9f},
    {"iPad4,7", 7.9f},
    {"iPad4,8", 7.9f},
    {"iPad4,9", 7.9f},
    {"iPad5,1", 7.9f},
    {"iPad5,2", 7.9f},
    {"iPad5,3", 9.7f},
    {"iPad5,4", 9.7f},
    {"iPad6,3", 9.7f},
    {"iPad6,4", 9.7f},
    {"iPad6,7", 12.9f},
    {"iPad6,8", 12.9f},
    {"iPad6,11", 9.7f},
    {"iPad6,12", 9.7f},
    {"iPad7,1", 12.9f},
    {"iPad7,2", 12.9f},
    {"iPad7,3", 10.5f},
    {"iPad7,4", 10.5f},
    {"iPad7,5", 9.7f},
    {"iPad7,6", 9.7f},
    {"iPad7,11", 10.2f},
    {"iPad7,12", 10.2f},
    {"iPad8,1", 11.0f},
    {"iPad8,2", 11.0f},
    {"iPad8,3", 11.0f},
    {"iPad8,4", 11.0f},
    {"iPad8,5", 12.9f},
    {"iPad8,6", 12.9f},
    {"iPad8,7", 12.9f},
    {"iPad8,8", 12.9f},
    {"iPad8,9", 11.0f},
    {"iPad8,10", 11.0f},
    {"iPad8,11", 12.9f},
    {"iPad8,12", 12.9f},
    {"iPad11,1", 7.9f},
    {"iPad11,2", 7.9f},
    {"iPad11,3", 10.5f},
    {"iPad11,4", 10.5f},
    {"iPad11,6", 10.2f},
    {"iPad11,7", 10.2f},
    {"iPad12,1", 10.2f},
    {"iPad12,2", 10.2f},
    {"iPad13,1", 10.9f},
    {"iPad13,2", 10.9f},
    {"iPad14,1", 8.3f},
    {"iPad14,2", 8.3f},
};

constexpr float kTabletApproximation = 9.7f;
constexpr float kPhoneApproximation = 4.7f;

}  // namespace

float GameBridge::GetScreenDiagonalInches(const std::string& model) {
  for (const ModelDiagonal& known : kModels)
    if (known.model == model) return known.inches;
  const float inches = std::string_view(model).starts_with("iPad") ? kTabletApproximation : kPhoneApproximation;
  // Not a fault: a machine the table does not list (every desktop) gets the approximation.
  KIV_LOG(kiv::kLogInfo56, "[GameBridge] Unknown device model '%s'; screen diagonal approximated as %.1f inches",
          model.c_str(), static_cast<double>(inches));
  return inches;
}
