#include "platform/PlatformDeviceInfo.h"

#include <sys/utsname.h>

#include <cctype>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"

PlatformDeviceInfo::PlatformDeviceInfo(std::uint32_t screenWidth, std::uint32_t screenHeight)
    : screenSize_(std::uint64_t{screenHeight} << 32 | screenWidth) {}

std::uint64_t PlatformDeviceInfo::GetScreenSize() { return screenSize_; }

std::string PlatformDeviceInfo::GetModel() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (model_.empty()) {
    utsname name{};
    if (uname(&name) == 0) model_ = name.machine;
  }
  return model_;
}

std::string PlatformDeviceInfo::GetCarrierCode() { return "N/A"; }

std::string PlatformDeviceInfo::GetCountry() {
  std::string country = kiv::PlatformConfig::Instance().localeCountry;
  if (country.size() != 2) return "XX";
  for (char& ch : country) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return country;
}

std::string PlatformDeviceInfo::GetLanguage() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (language_.empty()) {
    const std::string& preferred = kiv::PlatformConfig::Instance().localeLanguage;
    language_ = preferred.substr(0, preferred.find('-'));
    if (language_.empty()) language_ = "en";
  }
  return language_;
}

std::string PlatformDeviceInfo::GetOsVersion() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (osVersion_.empty()) osVersion_ = ios::ReadSystemVersion();
  return osVersion_;
}
