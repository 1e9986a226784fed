// The realtime debug server's handling of a received packet over arbitrary bytes, on started game
// options with colour correction: the reply code is one of the protocol's, a reader's complaint is
// at most 250 characters, a partial update answers exactly, a whole configuration is saved as it
// came (up to a zero byte), and every colour matrix keeps its 16 values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "testkit/FakeDeviceQueries.h"
#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "core/PlatformConfig.h"
#include "fuzz_check.h"

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

GameOptions* g_options = nullptr;

constexpr const char* kShipped = R"({"header": {"library_version": 1}, "profiles": {"ColorCorrection": {
  "selection": [{"Cc": []}], "defaults": [{"Default": [["CC_Tags", "Main,UI"], ["Main_Contrast", 1.2]]}]}}})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/game_options_packets_fuzz.XXXXXX";
  if (!::mkdtemp(folder)) std::abort();
  Folder() = folder;
  kiv::PlatformConfig::Instance().preferences = Folder();
  kiv::PlatformConfig::Instance().documents = Folder();
  std::filesystem::create_directories(Folder() + "/1");
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  });
  auto device = std::make_shared<FakeDevice>();
  device->documents = Folder();
  g_options = new GameOptions();
  g_options->SetDeviceSpecs(FakeSpecs(device));
  GameOptionsInitParams params;
  params.profileText = kShipped;
  params.clientId = "1:fuzz:1.0";
  if (!g_options->Initialize(params)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string saved = GameOptionsDebug::Instance()->DebugFolder() + GameOptionsDebug::kDebugJsonFile;
  std::error_code ignored;
  std::filesystem::remove(saved, ignored);
  std::int32_t code = -1;
  std::string reply;
  g_options->HandleDebugPacket(text, code, reply);
  switch (code) {
    case 0:
      fuzz::Check(reply == "All effects were found in the map.");
      break;
    case 1:
      fuzz::Check(text.empty() && reply == "No data was received.");
      break;
    case 2:
      fuzz::Check(reply.size() <= 250);
      break;
    case 3:
      fuzz::Check(reply.size() > 35 &&
                  reply.compare(reply.size() - 35, 35, " effects were not found in the map.") == 0);
      fuzz::Check(std::atoi(reply.c_str()) > 0);
      break;
    case 4:
      fuzz::Check(reply == "Changes will take effect after game restart.");
      fuzz::Check(GameOptions::File::Read(saved) == std::string(text.c_str()));
      break;
    default:
      fuzz::Check(false);
  }
  for (const char* tag : {"Main", "UI", "none"}) fuzz::Check(g_options->GetList(tag).size() == 16);
  return 0;
}
