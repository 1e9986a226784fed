/*
 * Stands in for the device behind CDeviceSpecs_ios: a test fills in a FakeDevice, FakeSpecs wraps
 * it in FakeDeviceQueries and hands that to the provider. The test and the queries share the one
 * FakeDevice, so the test can change answers after the provider exists and read the log of
 * questions at any time. Nothing here locks, so both sides belong on one thread.
 */
#pragma once
// A device whose answers the test sets, recording the order in which the provider asks.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GO/DeviceSpecs/DeviceSpecs_ios.h"

struct FakeDevice {
  std::string manufacturer = "Maker";
  std::string model = "iPad5,3";
  std::int32_t cores = 4;
  std::int64_t cpuHz = 1500000000;
  // The shift is done in 64 bits because 2 << 30 is 2147483648, one more than a 32-bit int can
  // hold.
  std::uint64_t memoryBytes = std::uint64_t{2} << 30;
  std::int64_t storageBytes = std::int64_t{64} << 30;
  float widthPoints = 667;
  float heightPoints = 375;
  float scale = 2;
  std::string version = "9.3";
  std::string documents = "/docs";
  bool featureSetDevice = false;
  std::set<std::int32_t> featureSets;
  std::string renderer = "Test GL";
  std::vector<std::string> asked;
};

class FakeDeviceQueries : public DeviceQueries {
 public:
  explicit FakeDeviceQueries(std::shared_ptr<FakeDevice> device) : device_(std::move(device)) {}

  std::string Manufacturer() override { return Ask("Manufacturer", device_->manufacturer); }
  std::string MachineModel() override { return Ask("MachineModel", device_->model); }
  std::int32_t CoreCount() override { return Ask("CoreCount", device_->cores); }
  std::int64_t CpuFrequencyHz() override { return Ask("CpuFrequencyHz", device_->cpuHz); }
  std::uint64_t PhysicalMemoryBytes() override { return Ask("PhysicalMemoryBytes", device_->memoryBytes); }
  // The folder becomes part of the logged question, for example "FileSystemBytes /docs", but the
  // same size is answered for every folder.
  std::int64_t FileSystemBytes(const std::string& folder) override {
    return Ask("FileSystemBytes " + folder, device_->storageBytes);
  }
  float ScreenWidthPoints() override { return Ask("ScreenWidthPoints", device_->widthPoints); }
  float ScreenHeightPoints() override { return Ask("ScreenHeightPoints", device_->heightPoints); }
  // Answered without a log entry, as are the documents folder and the two feature set questions,
  // so an expected `asked` list must leave these four out.
  float ScreenScale() override { return device_->scale; }
  std::string SystemVersion() override { return Ask("SystemVersion", device_->version); }
  std::string DocumentsFolder() override { return device_->documents; }
  bool HasFeatureSetDevice() override { return device_->featureSetDevice; }
  bool SupportsFeatureSet(std::int32_t featureSet) override { return device_->featureSets.count(featureSet) != 0; }
  std::string GlRenderer() override { return Ask("GlRenderer", device_->renderer); }

 private:
  // Logs first and then returns its own copy of the answer; repeated questions are logged again
  // each time.
  template <class T>
  T Ask(const std::string& what, T answer) {
    device_->asked.push_back(what);
    return answer;
  }

  std::shared_ptr<FakeDevice> device_;
};

// A provider over the fake device.
inline std::unique_ptr<CDeviceSpecs_ios> FakeSpecs(std::shared_ptr<FakeDevice> device) {
  return std::make_unique<CDeviceSpecs_ios>(std::make_unique<FakeDeviceQueries>(std::move(device)));
}
