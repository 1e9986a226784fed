/*
 * Runs a checkpoint post behind one enabled byte. OnCreated and Deactivate clear it, and Activate
 * and ConnectTriggers do nothing while it is clear, so it must be set from outside before Activate
 * is called. Entering the trigger adds the carried rings to the bank.
 */
#include "Entities/Gimmicks/GimmickEntityCheckpole.h"

#include "Entities/Deco.h"
#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunRecords.h"
#include "GameLevel/LevelGameMode.h"
#include "Sound/SoundMgr.h"
#include "scene/Model.h"

namespace {

void StopAnimation(Deco* model, bool restart) {
  kiv::scene::Model* shown = model ? model->GetModel() : nullptr;
  if (!shown) return;
  kiv::scene::AnimPlayer& player = shown->PrimaryPlayer();
  if (restart) player.Restart();
  // Cleared after the restart, so the rewound player stands still whatever Restart does to this
  // field.
  player.playing = 0;
}

// A run statistic's value cut to a whole number; 0 without the statistic.
std::int32_t WholeStatistic(std::int32_t kind) {
  const GameLevel* level = GameLevel::Current();
  return level ? static_cast<std::int32_t>(level->Records().RunStatistic(kind)) : 0;
}

}  // namespace

void GimmickEntityCheckpole::OnCreated() {
  GimmickEntity::OnCreated();
  enabled = 0;
  StopAnimation(model, false);
}

void GimmickEntityCheckpole::Reset(std::uint8_t argument) {
  GimmickEntity::Reset(argument);
  StopAnimation(model, true);
}

bool GimmickEntityCheckpole::Activate() {
  if (!enabled) return false;
  return GimmickEntity::Activate();
}

bool GimmickEntityCheckpole::Deactivate() {
  // Cleared before the base call, so the post ends disabled even when the base returns false.
  enabled = 0;
  return GimmickEntity::Deactivate();
}

bool GimmickEntityCheckpole::UpdateActivityByRange(float minX, float maxX) {
  const bool result = CompoundEntity::UpdateActivityByRange(minX, maxX);
  // Left behind means wholly so: with a window start of 100, a post whose bounds end at 95 goes
  // and one ending at 105 stays.
  if (activated && GetWorldBounds().max[0] < minX) Deactivate();
  return result;
}

void GimmickEntityCheckpole::ConnectTriggers() {
  // The base Reset calls this directly, so without the test a reset would arm a disabled post.
  if (enabled) GimmickEntity::ConnectTriggers();
}

void GimmickEntityCheckpole::OnTriggerEnter(GameEntity* entity) {
  GimmickEntity::OnTriggerEnter(entity);
  const auto* record = KindRecord<GimmickDefSpecificationCheckpole>();
  if (record && record->triggerSound) {
    if (SoundMgr* sounds = SoundMgr::Instance()) sounds->PlaySound(*record->triggerSound, nullptr, 0.0f);
  }
  RestartModelAnimation();
  const std::int32_t amount = WholeStatistic(kCarriedRings);
  GameLevel* level = GameLevel::Current();
  LevelGameModeGui* hud = level ? level->GetGameModeGui() : nullptr;
  if (hud) hud->MarkRingsBanked();
  if (level) level->Records().AddStat(kRingBank, static_cast<float>(amount));
  // Read again after AddStat, so the counter shows the new total: 30 banked and 12.7 carried show
  // 42.
  if (hud) hud->SetRingsBank(WholeStatistic(kRingBank));
}
