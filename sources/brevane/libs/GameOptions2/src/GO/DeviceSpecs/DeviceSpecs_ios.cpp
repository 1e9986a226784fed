/*
 * Collects the device's specs from a DeviceQueries object and stores them in the shared table.
 * SystemDeviceQueries gives raw answers from the kernel, the C library, the display and GL; the
 * getters of CDeviceSpecs_ios apply overrides, convert units and clamp to 32 bits. FillSpecs runs
 * those getters and keeps their results, so overrides reach the table only if set before it. The
 * getters ask the system anew on each call, while the table keeps what the last fill found.
 */
#include "GO/DeviceSpecs/DeviceSpecs_ios.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "KivSystem/System.h"
#include "core/PlatformConfig.h"
#include "core/Saturate.h"
#include "ios/Display.h"
#include "ios/PlatformQueries.h"
#include "online-client/identity/NyraPlatform.h"

namespace {

// The first line of a small system file, without its line end and surrounding blanks; empty when
// it cannot be read.
std::string ReadSystemLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  // An unreadable file and an empty one both end here, as getline fails on either.
  if (!in || !std::getline(in, line)) return std::string();
  const std::size_t first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const std::size_t last = line.find_last_not_of(" \t\r\n");
  return line.substr(first, last - first + 1);
}

// Keeps no state of its own, so two calls can differ, for instance once a display or a GL context
// exists.
class SystemDeviceQueries : public DeviceQueries {
 public:
  std::string Manufacturer() override { return ReadSystemLine("/sys/class/dmi/id/sys_vendor"); }
  std::string MachineModel() override { return kiv::System::GetDeviceModel().CStr(); }
  std::int32_t CoreCount() override {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, which becomes 0, the value for unknown.
    return count > 0 ? kiv::SaturateInt32(count) : 0;
  }
  std::int64_t CpuFrequencyHz() override {
    // The kernel gives kHz.
    const std::string khz = ReadSystemLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    const long long value = khz.empty() ? 0 : std::atoll(khz.c_str());
    // The upper bound keeps the multiplication far inside 64 bits. A reading of 3600000 kHz gives
    // 3600000000 Hz; text that is no number reads as 0 and stays 0.
    return value > 0 && value < (1LL << 40) ? value * 1000 : 0;
  }
  std::uint64_t PhysicalMemoryBytes() override {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // Checked while still signed: a failure value of -1 cast to unsigned would become an enormous
    // size.
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  }
  std::int64_t FileSystemBytes(const std::string& folder) override {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return -1;
    // f_blocks counts units of f_frsize, not of f_bsize, so this is the product that gives the
    // total size.
    const unsigned long long bytes =
        static_cast<unsigned long long>(info.f_blocks) * static_cast<unsigned long long>(info.f_frsize);
    // Clamped because a wrapped negative number would read as an unreadable file system.
    return bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(bytes);
  }
  float ScreenWidthPoints() override { return static_cast<float>(ScreenSize().width); }
  float ScreenHeightPoints() override { return static_cast<float>(ScreenSize().height); }
  // The display reports pixels.
  float ScreenScale() override { return 1.0f; }
  std::string SystemVersion() override { return ios::ReadSystemVersion(); }
  std::string DocumentsFolder() override {
    // The size check keeps a lone "/" intact, so the root folder does not turn into an empty text
    // and then ".".
    std::string folder = ios::GetDocumentsDirectory();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder.empty() ? std::string(".") : folder;
  }
  // A desktop names its GPU through GL only.
  bool HasFeatureSetDevice() override { return false; }
  bool SupportsFeatureSet(std::int32_t) override { return false; }
  // The current context's renderer, else the one the host read before the display's context
  // existed.
  std::string GlRenderer() override {
    std::string renderer = CDeviceSpecs::GetGlRenderer();
    const std::string& probed = kiv::PlatformConfig::Instance().glRenderer;
    if (renderer == CDeviceSpecs::kUnknownGpu && !probed.empty()) renderer = probed;
    return renderer;
  }

 private:
  // The screen's size (the window's, or the headless screen's), which the display knows from its
  // creation on: the specs are filled before the display's surface exists, whose size is 0 until
  // then.
  static kiv::SizeU32 ScreenSize() {
    const kiv::Display* display = kiv::System::GetDisplay();
    // Without a display the size is 0 x 0, which Pixels passes on as 0.
    return display ? display->GetScreenSize() : kiv::SizeU32{};
  }
};

// Points times scale, truncated; 0 unless above 0.
std::int32_t Pixels(float points, float scale) {
  const float pixels = points * scale;
  // Written as a negated comparison so that a not-a-number product is caught as well.
  if (!(pixels > 0.0f)) return 0;
  // 2147483520 is the largest float below 2^31. Converting anything beyond the int32 range is
  // undefined, so values from there on give the maximum. Normal input truncates: 375.5 points at
  // scale 2 give 751.
  return pixels >= 2147483520.0f ? 2147483647 : static_cast<std::int32_t>(pixels);
}

constexpr std::uint64_t kMiB = 1048576;

}  // namespace

std::unique_ptr<DeviceQueries> MakeSystemDeviceQueries() { return std::make_unique<SystemDeviceQueries>(); }

CDeviceSpecs_ios::CDeviceSpecs_ios() : CDeviceSpecs_ios(MakeSystemDeviceQueries()) {}

// A null argument is replaced by the system's queries, so queries_ is never null after
// construction and the getters use it unchecked.
CDeviceSpecs_ios::CDeviceSpecs_ios(std::unique_ptr<DeviceQueries> queries)
    : queries_(queries ? std::move(queries) : MakeSystemDeviceQueries()) {}

std::string CDeviceSpecs_ios::GetManufacturer() {
  // Presence decides, not content: an override holding an empty text still replaces the system's
  // answer.
  return overrides_.manufacturer ? *overrides_.manufacturer : queries_->Manufacturer();
}

std::string CDeviceSpecs_ios::GetModel() { return overrides_.model ? *overrides_.model : queries_->MachineModel(); }

std::int32_t CDeviceSpecs_ios::GetCoreCount() { return queries_->CoreCount(); }

std::int32_t CDeviceSpecs_ios::GetCpuMaxFrequency() {
  // Converts Hz to kHz and drops the fraction, so 2999999 Hz gives 2999. Zero and negative
  // readings end as 0.
  const double khz = std::trunc(static_cast<double>(queries_->CpuFrequencyHz()) / 1000.0);
  return khz > 0.0 ? kiv::SaturateInt32(static_cast<std::int64_t>(khz)) : 0;
}

std::string CDeviceSpecs_ios::GetFirmware() {
  return overrides_.firmware ? *overrides_.firmware : queries_->SystemVersion();
}

std::string CDeviceSpecs_ios::GetDeviceGpu() {
  std::string result = kUnknownGpu;
  // Reads the leading number of the version: "9.3" gives 9, an empty text gives 0 and so the GL
  // renderer. It goes through GetFirmware, so a firmware override also changes which GPU branch is
  // taken.
  const int major = std::atoi(GetFirmware().c_str());
  if (major < 8 || !queries_->HasFeatureSetDevice()) {
    result = queries_->GlRenderer();
  } else if (major == 8) {
    // The checks run from older to newer and the later one wins: a device supporting sets 0 and 1
    // is named "Apple A8 GPU".
    if (queries_->SupportsFeatureSet(0)) result = "Apple A7 GPU";
    if (queries_->SupportsFeatureSet(1)) result = "Apple A8 GPU";
    if (result == kUnknownGpu) result = queries_->GlRenderer();
  } else if (major == 9) {
    bool any = false;
    const struct {
      std::int32_t featureSet;
      const char* name;
    } kFamilies[] = {{2, "Apple A7 GPU"}, {3, "Apple A8 GPU"}, {4, "Apple A9 GPU"}};
    // There is no early exit on purpose of the order: support for sets 2 and 4 ends with the name
    // of set 4, "Apple A9 GPU". Reordering the rows would change the result.
    for (const auto& family : kFamilies) {
      if (queries_->SupportsFeatureSet(family.featureSet)) {
        result = family.name;
        any = true;
      }
    }
    if (!any) result = queries_->GlRenderer();
  }
  // A later system's families are not known here: the name stays unknown.
  if (result == kUnknownGpu) std::printf("assert %s, %d, %s", __FILE__, __LINE__, "GetDeviceGpu");
  // The message above does not stop anything; the unknown name is returned and FillSpecs stores it
  // under "GPU", where conditions can match it.
  return result;
}

std::int32_t CDeviceSpecs_ios::GetScreenWidth() {
  return Pixels(queries_->ScreenWidthPoints(), queries_->ScreenScale());
}

std::int32_t CDeviceSpecs_ios::GetScreenHeight() {
  return Pixels(queries_->ScreenHeightPoints(), queries_->ScreenScale());
}

std::int32_t CDeviceSpecs_ios::GetTotalMemory() {
  // Dividing while unsigned brings any 64-bit count below 2^44, so the signed cast cannot turn
  // negative. 8589934592 bytes give 8192.
  return kiv::SaturateInt32(static_cast<std::int64_t>(queries_->PhysicalMemoryBytes() / kMiB));
}

std::int32_t CDeviceSpecs_ios::GetTotalStorage() {
  const std::int64_t bytes = queries_->FileSystemBytes(queries_->DocumentsFolder());
  // A size of 0 counts as unreadable too, whereas a file system of at least one byte but under 1
  // MiB gives 0.
  if (bytes <= 0) return -1;
  return kiv::SaturateInt32(bytes / static_cast<std::int64_t>(kMiB));
}

std::string CDeviceSpecs_ios::GetUserFolder() { return queries_->DocumentsFolder(); }

// Can be run again to refresh the table, since SetEntry replaces existing values. FromInt or
// FromText fixes how conditions treat each key: "MEM_T" compares as a number, "FIRMWARE" byte by
// byte.
void CDeviceSpecs_ios::FillSpecs(const std::string& clientId) {
  SetEntry("CLIENT_ID", SpecValue::FromText(clientId));
  SetEntry("FIRMWARE", SpecValue::FromText(GetFirmware()));
  SetEntry("DEVICE_ID", SpecValue::FromText(NyraPlatform::GetAdvertisingId()));
  SetEntry("MANUF", SpecValue::FromText(GetManufacturer()));
  SetEntry("MODEL", SpecValue::FromText(GetModel()));
  SetEntry("GPU", SpecValue::FromText(GetDeviceGpu()));
  SetEntry("CORES", SpecValue::FromInt(GetCoreCount()));
  SetEntry("CPUFMAX", SpecValue::FromInt(GetCpuMaxFrequency()));
  SetEntry("BUILD_DEVICE", SpecValue::FromText(GetBuildDevice()));
  SetEntry("BUILD_PRODUCT", SpecValue::FromText(GetBuildProduct()));
  SetEntry("CHIPSET", SpecValue::FromText(GetChipset()));
  SetEntry("SOC", SpecValue::FromText(GetSoc()));
  SetEntry("ARCHITECTURE", SpecValue::FromText(GetArchitecture()));
  SetEntry("MICRO_ARCHITECTURE", SpecValue::FromText(GetMicroArchitecture()));
  SetEntry("TOTAL_STORAGE_SIZE", SpecValue::FromInt(GetTotalStorage()));
  SetEntry("MEM_T", SpecValue::FromInt(GetTotalMemory()));
  // Width and height are those of the moment of filling; a later change of screen size reaches the
  // table only through another fill.
  SetEntry("W", SpecValue::FromInt(GetScreenWidth()));
  SetEntry("H", SpecValue::FromInt(GetScreenHeight()));
  SetEntry("USER_FOLDER", SpecValue::FromText(GetUserFolder()));
}
