// Platform settings every test executable starts with, before any test body sets its own.
#include "core/PlatformConfig.h"

namespace {

// The promotion server's default is the maker's public address; tests reach only this machine, so
// the game's reports go to a closed loopback port and fail there, as they do without that server.
const bool kPromotionBaseSet = [] {
  kiv::PlatformConfig::Instance().promotionBaseUrl = "http://127.0.0.1:9/";
  return true;
}();

}  // namespace
