#pragma once
// The device-spec provider of the game's platform. It asks the system through DeviceQueries: on
// this platform the kernel, the C library, the display and the current GL context; tests hand in
// a fake. The GPU is named as a phone names it (by its graphics feature sets, when the system has
// such a device) and otherwise by the GL renderer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "GO/DeviceSpecs/DeviceSpecs.h"

// The system's answers the provider is made of.
class DeviceQueries {
 public:
  virtual ~DeviceQueries() = default;
  virtual std::string Manufacturer() = 0;
  virtual std::string MachineModel() = 0;
  // 0 when unknown.
  virtual std::int32_t CoreCount() = 0;
  // The CPU's highest clock in Hz; 0 when unknown.
  virtual std::int64_t CpuFrequencyHz() = 0;
  virtual std::uint64_t PhysicalMemoryBytes() = 0;
  // Size of the file system that holds the folder in bytes; a negative number when unreadable.
  virtual std::int64_t FileSystemBytes(const std::string& folder) = 0;
  // The screen in points and its scale (points times scale are pixels); 0 x 0 without a screen.
  virtual float ScreenWidthPoints() = 0;
  virtual float ScreenHeightPoints() = 0;
  virtual float ScreenScale() = 0;
  // The system version ("9.3", "12").
  virtual std::string SystemVersion() = 0;
  // The documents folder; "." when there is none.
  virtual std::string DocumentsFolder() = 0;
  // Whether the system has a graphics device that tells its feature sets, and whether it supports
  // feature set n (0: GPU family 1 v1, 1: family 2 v1, 2: family 1 v2, 3: family 2 v2, 4:
  // family 3 v1).
  virtual bool HasFeatureSetDevice() = 0;
  virtual bool SupportsFeatureSet(std::int32_t featureSet) = 0;
  // The GL renderer text, or the unknown GPU's name.
  virtual std::string GlRenderer() = 0;
};

// The queries of this platform.
std::unique_ptr<DeviceQueries> MakeSystemDeviceQueries();

// Texts that replace what the system answers, to try the conditions of other devices.
struct DeviceSpecOverrides {
  std::optional<std::string> manufacturer;
  std::optional<std::string> model;
  std::optional<std::string> firmware;
};

class CDeviceSpecs_ios : public CDeviceSpecs {
 public:
  // The system's queries.
  CDeviceSpecs_ios();
  explicit CDeviceSpecs_ios(std::unique_ptr<DeviceQueries> queries);

  void SetOverrides(DeviceSpecOverrides overrides) { overrides_ = std::move(overrides); }

  std::string GetManufacturer() override;
  std::string GetModel() override;
  std::int32_t GetCoreCount() override;
  std::int32_t GetCpuMaxFrequency() override;
  std::string GetDeviceGpu() override;
  std::int32_t GetGraphicsLevel() override { return graphicsLevel_; }
  std::string GetBuildDevice() override { return buildDevice_; }
  std::string GetBuildProduct() override { return buildProduct_; }
  std::string GetChipset() override { return chipset_; }
  std::string GetSoc() override { return soc_; }
  std::string GetArchitecture() override { return architecture_; }
  std::string GetMicroArchitecture() override { return microArchitecture_; }
  std::string GetFirmware() override;
  std::int32_t GetScreenWidth() override;
  std::int32_t GetScreenHeight() override;
  std::int32_t GetTotalMemory() override;
  std::int32_t GetTotalStorage() override;
  std::string GetUserFolder() override;
  void FillSpecs(const std::string& clientId) override;

 private:
  std::unique_ptr<DeviceQueries> queries_;
  DeviceSpecOverrides overrides_;
  // Platform texts a phone does not have.
  std::string buildDevice_ = "0";
  std::string buildProduct_ = "0";
  std::string chipset_ = "0";
  std::string soc_;
  std::string architecture_ = "0";
  std::string microArchitecture_ = "0";
  std::int32_t graphicsLevel_ = 0;
};
