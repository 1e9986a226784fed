// The compliance configuration parsed into its restriction map for one user (the test
// configuration: EU, China, "RotW", game type 4), against the same text parsed by RapidJSON
// alone. The ratio of the two times is the cost of reading the document's members, selecting the
// legislation and building the typed condition sets.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Legal/JsonManager.h"
#include "Legal/Storage.h"
#include "Legal/UserInfo.h"
#include "testkit/ComplianceConfigWriter.h"
#include "text/Json.h"

namespace {

// The cache is not part of the parse: this storage keeps nothing.
class NoStorage final : public Legal::FileStorage {
 public:
  NoStorage() : Legal::FileStorage("") {}
  std::string RootPath() const override { return "/bench"; }
  Legal::StorageText Read(const std::string&) override { return Legal::StorageText{}; }
  Legal::StorageResult Write(const std::string&, const std::string&) override {
    return Legal::StorageResult{true, Legal::SUCCESS};
  }
};

const std::string& Text() {
  static const std::string text = testkit::ComplianceConfigWriter::Standard().Text();
  return text;
}

void BM_LegalParseConfig(benchmark::State& state) {
  std::unique_ptr<Legal::FileStorage> storage = std::make_unique<NoStorage>();
  Legal::JsonManager manager(storage);
  if (manager.Initialize(Text()) != Legal::SUCCESS) state.SkipWithError("initialize failed");
  const std::unique_ptr<Legal::UserStore> noStore;
  auto user = std::make_shared<Legal::UserInfo>(noStore);
  user->SetCountry("CN");
  user->SetStoreType("apple");
  user->SetGameType(4);
  for (auto _ : state) {
    manager.ClearConfig();
    const std::int32_t code = manager.ParseConfigJson(user);
    if (code != Legal::SUCCESS) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(code);
  }
}
BENCHMARK(BM_LegalParseConfig)->Iterations(10000);

void BM_PlainRapidJsonParse(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(document.MemberCount());
  }
}
BENCHMARK(BM_PlainRapidJsonParse)->Iterations(10000);

}  // namespace
