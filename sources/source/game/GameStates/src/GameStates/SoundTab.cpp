/*
 * Runs the options page's effects and music sliders. The constructor reads both stored volumes,
 * sets the sliders and then connects their events; while a slider moves, its handler passes the
 * value to the sound group and to the settings record, and OnDeactivate saves the settings.
 * Holding the effects slider loops a test sound through testEmitter, which the press, change and
 * release handlers and the destructor share. During a run, holding the music slider plays the run
 * track and letting go pauses it.
 */
#include <algorithm>
#include <utility>

#include "GameStates/GS_GamePlay.h"
#include "GameStates/OptionsPages.h"
#include "GameStates/WidgetFind.h"
#include "Online/SettingsStore.h"
#include "Sound/GameSound.h"
#include "Sound/MusicChannel.h"
#include "Sound/Sound.h"
#include "Sound/SoundMgr.h"
#include "WickLoader/Widgets/SliderWidget.h"
#include "core/Log.h"

namespace {

// The settings record of the key, created as a float 1.0 when missing; null without a store.
RecordDB::Record* VolumeRecord(const char* key) {
  SettingsStore* store = SettingsStore::Instance();
  if (!store) return nullptr;
  return &store->Settings().GetOrAdd(kiv::String(key), RecordDB::Record::Float(1.0f));
}

float SliderValueOf(const char* key) {
  const RecordDB::Record* record = VolumeRecord(key);
  // 0 stands for no store or a record of another type; a missing record comes back as 1.0 instead.
  return record && record->type == RecordDB::kFloat ? record->AsFloat() : 0.0f;
}

// Stores the value as a float; a record of another type is replaced.
void StoreVolume(const char* key, float value) {
  SettingsStore* store = SettingsStore::Instance();
  if (!store) return;
  RecordDB& settings = store->Settings();
  const kiv::String path(key);
  if (settings.Find(path).type != RecordDB::kFloat) settings.Remove(path);
  settings.Set(path, RecordDB::Record::Float(value));
}

void SetGroupVolume(int index, float value) {
  std::int32_t* group = SoundGroups::Instance().GetGroupId(index);
  if (pell::PellEngine* engine = pell::GetPellEngine(); engine && group && *group >= 0)
    engine->SetGroupVolume(*group, value, 0.0f);
}

template <class Handler>
void ConnectSlider(WidgetConnections& connections, const std::shared_ptr<SliderWidget::Event>& event, Handler handler) {
  // The slider passed by the event is dropped, since the handlers read the member slider. The
  // connection goes into the tab's list together with its event.
  connections.Add(event, event->Connect([handler](std::shared_ptr<SliderWidget>) { handler(); }));
}

}  // namespace

SoundTab::SoundTab(std::shared_ptr<WidgetContainer> page) : TabHandler(std::move(page)) {
  if (!Page()) return;
  const float sound = SliderValueOf(kSoundKey);
  const float music = SliderValueOf(kMusicKey);
  sfxGroup = FindAs<WidgetContainer>(Page().get(), "mc_sfx");
  sfxSlider = FindAs<SliderWidget>(sfxGroup.get(), "slider");
  musicGroup = FindAs<WidgetContainer>(Page().get(), "mc_bgm");
  musicSlider = FindAs<SliderWidget>(musicGroup.get(), "slider");
  // The values are set before the handlers listen, so none runs for them.
  if (sfxSlider) {
    sfxSlider->SetValue(0, sound);
    ConnectSlider(connections_, sfxSlider->OnPressed, [this] { OnSfxPressed(); });
    ConnectSlider(connections_, sfxSlider->OnReleased, [this] { OnSfxReleased(); });
    // A cancelled touch counts as a release, or the looping test sound would play on.
    ConnectSlider(connections_, sfxSlider->OnCancelled, [this] { OnSfxReleased(); });
    ConnectSlider(connections_, sfxSlider->OnValueChanged, [this] { OnSfxChanged(); });
  }
  if (musicSlider) {
    musicSlider->SetValue(0, music);
    ConnectSlider(connections_, musicSlider->OnValueChanged, [this] { OnMusicChanged(); });
    ConnectSlider(connections_, musicSlider->OnPressed, [this] { OnMusicPressed(); });
    ConnectSlider(connections_, musicSlider->OnReleased, [this] { OnMusicReleased(); });
    ConnectSlider(connections_, musicSlider->OnCancelled, [this] { OnMusicReleased(); });
  }
}

SoundTab::~SoundTab() {
  // A test sound still held loops no longer once the page is gone.
  if (pell::PellEngine* engine = pell::GetPellEngine(); engine && engine->IsValid(testEmitter))
    engine->Stop(testEmitter, 0.0f);
}

void SoundTab::OnSfxPressed() {
  if (!sfxSlider) return;
  const float value = sfxSlider->GetValue();
  // Cleared first, so that without a sound manager the handle of an earlier press is not played
  // again.
  testEmitter = pell::EmitterHandle();
  if (SoundMgr* sounds = SoundMgr::Instance()) {
    CachedSound* sound = sounds->FindSound(kiv::String(kTestSound), false);
    testEmitter = Sound::CreateEmitter(sound, nullptr, false);
    if (sound) sound->Release();
  }
  pell::PellEngine* engine = pell::GetPellEngine();
  if (!engine) return;
  // Gain and looping are set before Play, so the sound starts at the slider's volume.
  engine->SetGain(testEmitter, value, 0.0f);
  engine->SetLooping(testEmitter, true);
  engine->Play(testEmitter, 0.0f);
}

void SoundTab::OnSfxReleased() {
  if (pell::PellEngine* engine = pell::GetPellEngine()) engine->Stop(testEmitter, 0.0f);
}

void SoundTab::OnSfxChanged() {
  if (!sfxSlider) return;
  const float value = sfxSlider->GetValue();
  SetGroupVolume(SoundGroups::kSfx, value);
  // This changes the record in the store; SaveSettings is called later, in OnDeactivate.
  StoreVolume(kSoundKey, value);
  // A test sound in progress follows the slider at once.
  if (pell::PellEngine* engine = pell::GetPellEngine()) engine->SetGain(testEmitter, value, 0.0f);
}

void SoundTab::OnMusicChanged() {
  if (!musicSlider) return;
  const float value = musicSlider->GetValue();
  StoreVolume(kMusicKey, value);
  SetGroupVolume(SoundGroups::kMusic, value);
  MusicChannel* channel = MusicChannel::Instance();
  if (!channel) return;
  if (!channel->volumes.empty()) channel->volumes.front() = MusicVolume{value, kMusicVolumeMs};
  // Music that already plays only takes the new volume; otherwise it is resumed with a fade.
  if (channel->IsCurrentPlaying()) return;
  channel->Resume(kMusicFade);
}

void SoundTab::OnMusicPressed() {
  if (!GS_GamePlay::running || !musicSlider) return;
  MusicChannel* channel = MusicChannel::Instance();
  if (!channel) return;
  // The run track starts at no less than kMinRunMusic, even with the slider at 0; a later move
  // sets the plain slider value.
  if (!channel->volumes.empty())
    channel->volumes.front() = MusicVolume{std::max(musicSlider->GetValue(), kMinRunMusic), 0};
  channel->Play(kiv::String(kRunTrack), 0.0f);
}

void SoundTab::OnMusicReleased() {
  // Outside a run the press started nothing, so the music is left as it is.
  if (!GS_GamePlay::running) return;
  if (MusicChannel* channel = MusicChannel::Instance()) channel->Pause(kMusicFade);
}

void SoundTab::OnDeactivate() {
  if (SettingsStore* store = SettingsStore::Instance()) {
    store->SaveSettings();
  } else {
    KIV_LOG(kiv::kLogWarning, "[SoundTab] no settings store: the volumes are not saved");
  }
  MusicChannel* channel = MusicChannel::Instance();
  // Leaving the page while a game exists also pauses music that a slider move may have resumed.
  if (GS_GamePlay::Instance() && channel && channel->IsCurrentPlaying()) channel->Pause(kMusicFade);
}
