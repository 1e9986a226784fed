#pragma once
// The device facts the online side asks the platform for. On Linux there is no carrier: the
// country and the language come from the user's locale as the host put it into
// kiv::PlatformConfig.
#include <mutex>
#include <string>

class PlatformDeviceInfo {
 public:
  PlatformDeviceInfo() = default;
  virtual ~PlatformDeviceInfo() = default;
  PlatformDeviceInfo(const PlatformDeviceInfo&) = delete;
  PlatformDeviceInfo& operator=(const PlatformDeviceInfo&) = delete;

  // The kernel's machine name ("x86_64"), read once.
  virtual std::string GetModel();
  // Mobile country and network codes joined; "N/A": a desktop has no carrier.
  virtual std::string GetCarrierCode();
  // The locale's country code in upper case, or "XX" unless it has exactly two characters. Read
  // afresh on every call.
  virtual std::string GetCountry();
  // The locale's language up to its first "-", "en" when there is none; read once.
  virtual std::string GetLanguage();
  // The system's version text, read once.
  virtual std::string GetOsVersion();

 private:
  std::mutex cacheMutex_;
  std::string model_;
  std::string language_;
  std::string osVersion_;
};
