// The inbox store's save and load of 1 000 messages (the "messages" file: record database, two
// checked copies, enciphered, written atomically), beside the same texts written and read as one
// plain file with stdio, the floor any store of these texts pays.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Inbox/GameMessageKinds.h"
#include "Inbox/InboxMessages.h"
#include "ios/PlatformQueries.h"

namespace {

constexpr int kMessages = 1000;

class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/inbox_store_bench_XXXXXX";
    path_ = ::mkdtemp(pattern) ? pattern : "/tmp";
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

GameMessagePtr Notice(int i) {
  auto m = std::make_shared<GameInboxMessage>();
  m->id = kiv::String::Format("notice-%d", i);
  m->date = 1'767'225'600 + i;
  m->from = "ldap:brevane-system";
  m->body = kiv::String::Format("Message %d: thank you for playing, here is a small note about the next event.", i);
  return m;
}

void Configure(InboxMessages& store, const Folder& folder) {
  store.SetDirectory(kiv::String(folder.Path() + "/"));
  store.SetKeyText("1 2 3 4");
  store.Init();
}

void BM_InboxStoreSaveAndLoad(benchmark::State& state) {
  const ios::FreeDiskSpaceProvider previous = ios::SetFreeDiskSpaceProvider([] { return std::uint64_t{1} << 40; });
  Folder folder;
  InboxMessages store;
  Configure(store, folder);
  for (int i = 0; i < kMessages; ++i) store.Add(Notice(i));
  for (auto _ : state) {
    store.Save();
    InboxMessages loaded;
    Configure(loaded, folder);
    loaded.Load();
    if (loaded.Category(InboxMessages::kNoticeCategory)->size() != kMessages) state.SkipWithError("lost messages");
  }
  ios::SetFreeDiskSpaceProvider(previous);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_InboxStoreSaveAndLoad)->Unit(benchmark::kMillisecond);

void BM_PlainStdioSameTexts(benchmark::State& state) {
  Folder folder;
  std::vector<std::string> texts;
  for (int i = 0; i < kMessages; ++i) texts.emplace_back(GameMessage::ToJson(*Notice(i)).View());
  const std::string path = folder.Path() + "/plain";
  for (auto _ : state) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    for (const std::string& text : texts) {
      const std::uint16_t length = static_cast<std::uint16_t>(text.size());
      std::fwrite(&length, sizeof length, 1, out);
      std::fwrite(text.data(), 1, text.size(), out);
    }
    std::fclose(out);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    std::vector<std::string> read;
    std::uint16_t length = 0;
    while (std::fread(&length, sizeof length, 1, in) == 1) {
      std::string text(length, '\0');
      if (std::fread(text.data(), 1, length, in) != length) break;
      read.push_back(std::move(text));
    }
    std::fclose(in);
    if (read.size() != texts.size()) state.SkipWithError("lost texts");
    benchmark::DoNotOptimize(read.data());
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PlainStdioSameTexts)->Unit(benchmark::kMillisecond);

}  // namespace
