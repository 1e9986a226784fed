// The remote game options' profile file and condition grammar over arbitrary bytes: the bytes as
// the shipped "gameprofiles.json" of a start on a fixed device, then each line of them as a
// condition on that device's specs. A start either succeeds with a configuration version of its
// file or fails with version -1 and nothing chosen; every chosen profile is of a type of the file;
// the slider never moves up in steps; the description names every chosen profile in lines of its
// own; every colour matrix has 16 values. A condition without any operator holds nothing, and
// "does not contain" holds for a key the specs lack.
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
#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/GameOptions.h"
#include "core/PlatformConfig.h"
#include "fuzz_check.h"

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

bool HasOperator(const std::string& condition) {
  for (const char* op : {"<=", ">=", "<", ">", "!=", "=", "!$", "$$"}) {
    if (condition.find(op) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The user defaults and the documents folder in a scratch folder of their own.
  char folder[] = "/tmp/game_profiles_fuzz.XXXXXX";
  if (!::mkdtemp(folder)) std::abort();
  Folder() = folder;
  kiv::PlatformConfig::Instance().preferences = Folder();
  // The debug mode looks for its files in the documents folder.
  kiv::PlatformConfig::Instance().documents = Folder();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A tablet of the phone platform whose GPU is named by its feature sets.
  auto device = std::make_shared<FakeDevice>();
  device->documents = Folder();
  device->featureSetDevice = true;
  device->featureSets = {2, 3};
  GameOptions options;
  options.SetDeviceSpecs(FakeSpecs(device));
  ColorCorrection::Reset();  // each input builds its own matrices
  GameOptionsInitParams params;
  params.profileText = text;
  params.clientId = "1:fuzz:1.0";
  const bool started = options.Initialize(params);

  fuzz::Check(options.IsInitialized() == started);
  fuzz::Check(options.GetOptionValues() != nullptr);
  if (!started) {
    fuzz::Check(options.ConfigurationVersion() == -1);
    fuzz::Check(options.SelectedProfiles().empty());
    fuzz::Check(options.GetOptionValues()->Ints().empty() && options.GetOptionValues()->Texts().empty());
  }
  const std::string description = options.DescribeProfiles();
  for (const auto& [type, profile] : options.SelectedProfiles()) {
    fuzz::Check(!profile.empty());
    bool known = false;
    for (const std::string& t : options.ProfileTypes()) known = known || t == type;
    fuzz::Check(known);
    fuzz::Check(description.find(type + ":\n loaded: " + profile) != std::string::npos);
  }
  // Names may hold line breaks of their own, so a profile takes at least three lines.
  std::size_t lines = 0;
  for (char c : description) lines += c == '\n';
  fuzz::Check(lines >= 3 * options.SelectedProfiles().size());
  fuzz::Check(options.SliderPosition() <= 0 && options.SliderStepCount() >= 0);
  fuzz::Check(options.GetList("Main").size() == 16);
  if (const ColorCorrection* store = ColorCorrection::Instance()) {
    for (const std::string& tag : store->Tags()) fuzz::Check(options.GetList(tag).size() == 16);
  }

  // Each line a condition on the filled specs.
  const CDeviceSpecs& specs = options.GetDeviceSpecs();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string condition = text.substr(start, end - start);
    const bool holds = specs.EvaluateCondition(condition);
    if (!HasOperator(condition)) fuzz::Check(!holds);
    // With no "<", ">" or "=" in it, the prefix's "!$" is the operator that splits.
    if (condition.find_first_of("<>=") == std::string::npos) {
      fuzz::Check(specs.EvaluateCondition("NO_SUCH_SPEC!$" + condition));
    }
    start = end + 1;
  }
  return 0;
}
