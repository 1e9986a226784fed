// The profile manager's save of a full profile (both files: the record trees built, enciphered,
// written as four checked copies, synced and renamed, the folder synced), against
// kiv::stream::WriteFileAtomically of the same bytes (the files' plain atomic write).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Profile/ProfileManager.h"
#include "Profile/TournamentEventDef.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "stream/AtomicFile.h"

namespace {

// A documents folder of its own for the run.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "profile-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    saved_ = kiv::PlatformConfig::Instance().documents;
    kiv::PlatformConfig::Instance().documents = path;
    ios::ResetPlatformQueryCache();
    ios::SetFreeDiskSpaceProvider([] { return std::uint64_t{1} << 40; });
  }
  ~Folder() {
    ios::SetFreeDiskSpaceProvider(nullptr);
    kiv::PlatformConfig::Instance().documents = saved_;
    ios::ResetPlatformQueryCache();
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;

 private:
  std::string saved_;
};

// A profile a long-time player has: every list filled.
void Fill(ProfileManager& profiles) {
  PlayerProfile& p = *profiles.GetProfile();
  for (int i = 0; i < 40; ++i) {
    p.SetTutorialChapterCompleted(kiv::String::Format("Chapter_%d_Save", i), true);
    p.achievements.emplace_back(kiv::String::Format("achievement_%d", i), i % 3 == 0);
    p.gameItemsPurchased.emplace_back(kiv::String::Format("Booster_%d", i));
    p.participatedTournamentEvents.emplace_back(kiv::String::Format("tle_%d", i));
    p.tournamentEventsData.push_back({kiv::String::Format("tle_%d", i), 1.0f + i, 2.0f});
    p.missionDialogShown.emplace_back(kiv::String::Format("dialog_%d", i), true);
  }
  for (int i = 0; i < 8; ++i) {
    auto event = std::make_shared<TournamentEventDef>();
    event->id = kiv::String::Format("tle_%d", i);
    event->name = kiv::String::Format("Tournament %d", i);
    p.tournamentEvents.push_back(event);
    p.rewardTournamentEvents.push_back({event, 1000 + i});
  }
  p.nickName = "Runner";
  p.totalPlayTime = 360000;
  LocalSettings& s = *profiles.GetLocalSettings();
  s.numLaunches = 250;
  for (int i = 0; i < 40; ++i) {
    s.visitedEvents.push_back(i);
    s.eventMessageInfos.emplace_back(kiv::String::Format("message_%d", i), i % 2 == 0);
  }
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  kiv::stream::ReadWholeFile(path, bytes);
  return bytes;
}

void ProfileManagerSaveOfAFullProfile(benchmark::State& state) {
  Folder folder;
  ProfileManager profiles;
  profiles.Load(nullptr);
  Fill(profiles);
  for (auto _ : state) {
    profiles.SaveProgress(false, kiv::String());
    if (profiles.IsProfileDirty() || profiles.IsLocalDirty()) {
      state.SkipWithError("the save did not land");
      break;
    }
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * (FileBytes(folder.path + "/profile").size() +
                                                      FileBytes(folder.path + "/localprofile").size())));
}
BENCHMARK(ProfileManagerSaveOfAFullProfile)->Unit(benchmark::kMicrosecond);

void WriteFileAtomicallyOfTheSameBytes(benchmark::State& state) {
  Folder folder;
  std::vector<std::uint8_t> profileBytes, localBytes;
  {
    ProfileManager profiles;
    profiles.Load(nullptr);
    Fill(profiles);
    profiles.SaveProgress(false, kiv::String());
    profileBytes = FileBytes(folder.path + "/profile");
    localBytes = FileBytes(folder.path + "/localprofile");
  }
  const std::string profilePath = folder.path + "/profile";
  const std::string localPath = folder.path + "/localprofile";
  for (auto _ : state) {
    const bool ok = kiv::stream::WriteFileAtomically(profilePath, profileBytes.data(), profileBytes.size(), 0600) &&
                    kiv::stream::WriteFileAtomically(localPath, localBytes.data(), localBytes.size(), 0600);
    if (!ok) {
      state.SkipWithError("the write failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (profileBytes.size() + localBytes.size())));
}
BENCHMARK(WriteFileAtomicallyOfTheSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
