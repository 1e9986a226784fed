// The CRM manager's action file from outside: the bytes are the file as they stand (plain JSON or
// the enciphered form), or, behind a first byte 'E', the plaintext the envelope hides (padded,
// enciphered and base64'd here), so the fuzzer reaches the document reader through the cipher. The
// manager, configured with campaigns and a fatigue group, reads it; nothing may throw, the answer is
// 0 or -33, and whatever it restored is written again as a file it reads back.
#include <json/value.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/PlatformConfig.h"
#include "crm/CrmActionData.h"
#include "crm/CrmManager.h"
#include "crm/CrmResult.h"
#include "crm/CrmTracking.h"
#include "fuzz_check.h"
#include "sdkutils/Base64.h"
#include "sdkutils/Des.h"
#include "vtwebtools/Json.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("crm_action_file_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path.string() + "/";
  }();
  return folder;
}

// Never destroyed: the manager saves on destruction, which must not run among the process's exit
// destructors (the log writer it uses is gone by then).
CrmManager& Manager() {
  static const std::shared_ptr<CrmManager>& manager = *new std::shared_ptr<CrmManager>([] {
    SetCrmEventSink([](const std::shared_ptr<vtotv3::Event>&) { return 1; });
    std::shared_ptr<CrmManager> made = CrmManager::CreateInstance();
    made->clock = [] { return 1'700'000'000u; };
    made->documentsFolder = [] { return Folder(); };
    made->requestServerTime = [](CrmManager::ServerTimeAnswer answer) { answer(true, 1'600'000'000); };
    Json::Value configuration;
    vtwebtools::JsonReader::Parse(configuration, R"({"fatigue_groups":[{"name":"g","limit":[{"max":2,"interval":60}]}],
      "pointcut_actions":[{"id":"a","frequency":1,"limit":[{"max":1,"interval":60}],"type":"launch_store",
        "fatigue_group":"g","pointcuts":[{"name":"p"}]},
        {"id":"b","frequency":1,"type":"popup","popup_id":"x","pointcuts":[{"name":"p"}]}]})");
    made->Initialize(configuration, false);
    return made;
  }());
  return *manager;
}

void WriteFile(const std::string& bytes) {
  std::ofstream(Folder() + CrmManager::kActionFileName, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty() && bytes[0] == 'E') {
    std::string plain = bytes.substr(1);
    if (plain.empty()) return 0;
    plain.resize((plain.size() + 7) / 8 * 8, '\0');
    std::string cipher;
    fuzz::Check(sdkutils::DesEcbEncrypt(kiv::PlatformConfig::Instance().crmActionDataKey, plain, cipher));
    bytes = sdkutils::Base64Encode(cipher);
  }
  Json::Value direct;
  DecryptActionData(bytes, direct);

  CrmManager& manager = Manager();
  WriteFile(bytes);
  const std::int32_t code = manager.DeserializeActions();
  fuzz::Check(code == 0 || code == CrmResult::kLoadFailed);
  bool fired = false;
  fuzz::Check(manager.Trigger("p", fired, true, Json::Value(), 0) == 0);
  manager.Update();
  // What the manager holds now is written and read back whole.
  fuzz::Check(manager.SerializeActions() == 0);
  std::ifstream in(Folder() + CrmManager::kActionFileName, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json::Value document;
  fuzz::Check(DecryptActionData(written, document));
  fuzz::Check(document.isObject() && document["data"].isArray() && document["fatigue_groups"].isArray());
  fuzz::Check(manager.DeserializeActions() == 0);
  return 0;
}
