// The device texts (model, carrier code, country, language, OS version, device type) read 1 000 000
// times from four threads: through PlatformDeviceInfo (built-once caches, the carrier texts copied
// as one unit under their lock), and from a plain struct of the same six texts behind one
// std::mutex. The ratio of the two times is the figure of interest.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>

#include "core/PlatformConfig.h"
#include "platform/PlatformDeviceInfo.h"

namespace {

constexpr int kThreads = 4;
constexpr benchmark::IterationCount kReadsPerThread = 1'000'000 / kThreads;

PlatformDeviceInfo& Device() {
  static PlatformDeviceInfo* device = [] {
    kiv::PlatformConfig::Instance().localeCountry = "fr";
    kiv::PlatformConfig::Instance().localeLanguage = "fr-FR";
    static NativeCarrierInfo carrier;
    NativeCarrierInfo::Carrier report;
    report.mobileCountryCode = "208";
    report.mobileNetworkCode = "01";
    report.isoCountryCode = "fr";
    carrier.UpdateWithCarrier(&report);
    PlatformDeviceInfo::Sources sources;
    sources.carrier = &carrier;
    return new PlatformDeviceInfo(std::move(sources));
  }();
  return *device;
}

struct PlainTexts {
  std::mutex mutex;
  std::string model = "x86_64", carrier = "20801", country = "FR", language = "fr", osVersion = "12.11.0",
              deviceType = "Unspecified";
};

PlainTexts& Plain() {
  static PlainTexts* texts = new PlainTexts();
  return *texts;
}

void BM_DeviceTextsThroughPlatformDeviceInfo(benchmark::State& state) {
  PlatformDeviceInfo& device = Device();
  for (auto _ : state) {
    std::string model = device.GetModel();
    std::string carrier = device.GetCarrierCode();
    std::string country = device.GetCountry();
    std::string language = device.GetLanguage();
    std::string osVersion = device.GetOsVersion();
    std::string deviceType = device.GetDeviceType();
    benchmark::DoNotOptimize(model);
    benchmark::DoNotOptimize(carrier);
    benchmark::DoNotOptimize(country);
    benchmark::DoNotOptimize(language);
    benchmark::DoNotOptimize(osVersion);
    benchmark::DoNotOptimize(deviceType);
  }
}

void BM_DeviceTextsFromAPlainStructBehindAMutex(benchmark::State& state) {
  PlainTexts& plain = Plain();
  for (auto _ : state) {
    std::string model, carrier, country, language, osVersion, deviceType;
    {
      std::lock_guard<std::mutex> lock(plain.mutex);
      model = plain.model;
      carrier = plain.carrier;
      country = plain.country;
      language = plain.language;
      osVersion = plain.osVersion;
      deviceType = plain.deviceType;
    }
    benchmark::DoNotOptimize(model);
    benchmark::DoNotOptimize(carrier);
    benchmark::DoNotOptimize(country);
    benchmark::DoNotOptimize(language);
    benchmark::DoNotOptimize(osVersion);
    benchmark::DoNotOptimize(deviceType);
  }
}

}  // namespace

BENCHMARK(BM_DeviceTextsThroughPlatformDeviceInfo)->Threads(kThreads)->Iterations(kReadsPerThread)->UseRealTime();
BENCHMARK(BM_DeviceTextsFromAPlainStructBehindAMutex)->Threads(kThreads)->Iterations(kReadsPerThread)->UseRealTime();

BENCHMARK_MAIN();
