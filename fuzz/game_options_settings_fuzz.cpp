// The debug mode's settings file ("go.txt") over arbitrary bytes: flags are on only as the bool
// true, the device-fact overrides that apply are integers and texts only, and the user folder never leaves
// the documents folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "testkit/FakeDeviceQueries.h"
#include "GO/DeviceSpecs/DeviceSpecs_ios.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "core/PlatformConfig.h"
#include "fuzz_check.h"

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

// A specs table with a user folder in the documents folder.
class Specs : public CDeviceSpecs_ios {
 public:
  Specs() : CDeviceSpecs_ios(std::make_unique<FakeDeviceQueries>(std::make_shared<FakeDevice>())) {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/game_options_settings_fuzz.XXXXXX";
  if (!::mkdtemp(folder)) std::abort();
  Folder() = folder;
  kiv::PlatformConfig::Instance().documents = Folder();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  GameOptionsDebug debug;
  debug.LoadSettingsText(text);
  Specs specs;
  specs.SetEntry("USER_FOLDER", SpecValue::FromText(Folder()));
  debug.ApplySpecOverrides(specs);
  const std::string folder = specs.GetEntry("USER_FOLDER").text;
  const std::filesystem::path relative =
      std::filesystem::path(folder).lexically_normal().lexically_relative(std::filesystem::path(Folder()));
  fuzz::Check(!relative.empty() && *relative.begin() != "..");
  for (const auto& [key, value] : debug.SpecOverrides().Ints()) {
    fuzz::Check(specs.GetEntry(key).kind == SpecValue::kInteger || debug.SpecOverrides().Texts().count(key) != 0);
  }
  for (const auto& [key, value] : debug.SpecOverrides().Floats()) {
    if (debug.SpecOverrides().Ints().count(key) == 0 && debug.SpecOverrides().Texts().count(key) == 0) {
      fuzz::Check(specs.GetEntry(key).kind == SpecValue::kNone || key == "USER_FOLDER");
    }
  }
  return 0;
}
