#pragma once
// The device facts the online side asks the platform for. On Linux there is no carrier: the
// country and the language come from the user's locale as the host put it into
// kiv::PlatformConfig; the screen size is the display's, which the game hands over when it creates
// the platform layer.
#include <cstdint>
#include <mutex>
#include <string>

class PlatformDeviceInfo {
 public:
  // The screen size in pixels (0 by 0 when the game does not tell it).
  explicit PlatformDeviceInfo(std::uint32_t screenWidth = 0, std::uint32_t screenHeight = 0);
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
  // The screen size in pixels: the width in the low 32 bits, the height in the high ones.
  virtual std::uint64_t GetScreenSize();

 private:
  std::mutex cacheMutex_;
  std::string model_;
  std::string language_;
  std::string osVersion_;
  const std::uint64_t screenSize_;
};
