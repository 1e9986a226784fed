// The inbox store's save and load of 1 000 messages (the "messages" file: record database, two
// checked copies, enciphered, written atomically), against the same steps done by hand, and
// against the bare texts through stdio.
//   BM_InboxStoreSaveAndLoad     InboxMessages::Save, then a fresh store's Load
//   BM_PlainSameSteps            the anchor doing the same work: each message written as its JSON
//                                text, the texts with their 16-bit lengths in one buffer, its CRC-32
//                                (zlib's) in front, enciphered with the same XTEA routine, two copies
//                                written to a temporary file that is fsynced and renamed over the
//                                file; then the file read back, the first copy deciphered and checked,
//                                and each text read back into a message; no record database around it
//   BM_PlainStdioSameTexts       the floor: the ready texts written and read as one plain file with
//                                stdio (no JSON, no check, no cipher, no sync)
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Inbox/GameMessageKinds.h"
#include "Inbox/InboxMessages.h"
#include "ios/PlatformQueries.h"
#include "stream/Xtea.h"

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

void AppendLength(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
}

std::uint32_t ReadLength(const std::uint8_t* at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return value;
}

void BM_PlainSameSteps(benchmark::State& state) {
  Folder folder;
  std::vector<GameMessagePtr> messages;
  for (int i = 0; i < kMessages; ++i) messages.push_back(Notice(i));
  const kiv::String key("1 2 3 4");
  const std::string path = folder.Path() + "/messages";
  const std::string temporary = path + "_tmp";
  constexpr int kCopies = 2;
  for (auto _ : state) {
    std::string body;
    AppendLength(body, kMessages, 4);
    for (const GameMessagePtr& message : messages) {
      const kiv::String text = GameMessage::ToJson(*message);
      AppendLength(body, text.Length(), 2);
      body.append(text.View());
    }
    std::string sealed;
    AppendLength(sealed,
                 static_cast<std::uint32_t>(
                     crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))),
                 4);
    sealed += body;
    std::vector<std::uint32_t> words;
    kiv::XteaEncrypt(sealed.data(), static_cast<std::uint32_t>(sealed.size()), key, words);
    std::string copy;
    AppendLength(copy, static_cast<std::uint32_t>(sealed.size()), 4);
    AppendLength(copy, static_cast<std::uint32_t>(words.size() * 4), 4);
    copy.append(reinterpret_cast<const char*>(words.data()), words.size() * 4);
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    bool ok = out != nullptr;
    for (int c = 0; ok && c < kCopies; ++c) ok = std::fwrite(copy.data(), 1, copy.size(), out) == copy.size();
    ok = ok && std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
    if (out) std::fclose(out);
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;

    std::vector<std::uint8_t> file(copy.size() * kCopies);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ok = ok && in && std::fread(file.data(), 1, file.size(), in) == file.size();
    if (in) std::fclose(in);
    std::size_t read = 0;
    if (ok) {
      const std::uint32_t length = ReadLength(file.data(), 4);
      const std::uint32_t enciphered = ReadLength(file.data() + 4, 4);
      std::vector<std::uint32_t> back(enciphered / 4);
      std::memcpy(back.data(), file.data() + 8, enciphered);
      kiv::XteaDecrypt(back.data(), static_cast<std::uint32_t>(back.size()), key);
      const auto* plain = reinterpret_cast<const std::uint8_t*>(back.data());
      ok = length >= 4 && length <= enciphered &&
           ReadLength(plain, 4) == crc32(0L, plain + 4, static_cast<uInt>(length - 4));
      std::size_t at = 8;
      const std::uint32_t count = ok ? ReadLength(plain + 4, 4) : 0;
      std::vector<GameMessagePtr> loaded;
      for (std::uint32_t i = 0; i < count && at + 2 <= length; ++i) {
        const std::uint32_t size = ReadLength(plain + at, 2);
        at += 2;
        if (at + size > length) break;
        if (GameMessagePtr message =
                GameMessage::FromJson(std::string_view(reinterpret_cast<const char*>(plain + at), size)))
          loaded.push_back(std::move(message));
        at += size;
      }
      read = loaded.size();
    }
    if (!ok || read != static_cast<std::size_t>(kMessages)) {
      state.SkipWithError("lost messages");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PlainSameSteps)->Unit(benchmark::kMillisecond);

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
