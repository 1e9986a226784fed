#include "core/PlatformConfig.h"

namespace kiv {

PlatformConfig& PlatformConfig::Instance() {
  static PlatformConfig* config = new PlatformConfig();
  return *config;
}

}  // namespace kiv
