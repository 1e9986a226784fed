/*
 * Turns an entity's list of event effects into a table of named entries, then plays or stops them
 * by name. Loading makes a separate particle entity for each entry from the slot's prototype, so
 * containers that name the same slot do not share a running effect. PlayEffect restarts that
 * entity and places it against the owner stored by LoadAttachments; StopEffect switches it off and
 * detaches it. The container gives its particle entities up through Unlink, either in Clear or
 * when a duplicate name is dropped.
 */
#include "Entities/ParticleSystem/EffectContainer.h"

#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/ParticleSystem/ParticleSystemSlot.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

namespace {

// Passed for attaching and for detaching alike.
constexpr std::uint32_t kAttachFlags = 46;

// The element's value of a key, asked without the lookups' log line.
std::shared_ptr<const EntityParam> Quiet(const DataEntity& record, const char* key) {
  const kiv::String name(key);
  // A parameter of this name without values is skipped, so a later one of the same name can still
  // answer.
  for (std::uint32_t i = 0; i < record.ParamCount(); ++i) {
    std::shared_ptr<const EntityParam> param = record.ParamAt(i);
    if (param && param->GetName() == name && param->GetCount() > 0) return param;
  }
  return nullptr;
}

kiv::String Text(const DataEntity& record, const char* key) {
  const std::shared_ptr<const EntityParam> param = Quiet(record, key);
  if (!param) return kiv::String();
  // The key may be stored as text or as an enum value, whose name then stands in for the text; any
  // other kind gives a null string.
  if (const kiv::String* text = param->GetTextAt(0)) return *text;
  if (const EnumValue* value = param->GetEnumAt(0)) return value->name;
  return kiv::String();
}

// The slot an element names: an embedded slot record or a path to one.
ParticleSystemSlot* SlotOf(const DataEntity& record) {
  const std::shared_ptr<const EntityParam> param = Quiet(record, "ParticleSystemSlot");
  if (!param) return nullptr;
  // An embedded record settles the matter: if it is not a slot, no path is tried.
  if (DataEntity* embedded = param->GetEntityAt(0)) return kiv::Cast<ParticleSystemSlot>(embedded);
  const mirel::Path* path = param->GetPathAt(0);
  mirel::Project* project = mirel::Project::Instance();
  return path && project ? kiv::Cast<ParticleSystemSlot>(project->FindEntity(*path)) : nullptr;
}

void PlaySound(const kiv::String& name) {
  if (name.IsNull() || name == kiv::String("none")) return;
  if (SoundMgr* manager = SoundMgr::Instance()) GameSound::Play(*manager, name, nullptr, 0.0f);
}

}  // namespace

void EffectContainer::ReadEventEffects(EffectContainer& container, Entity* owner, const DataEntity& entity) {
  if (const std::shared_ptr<EntityParam> list = entity.FindParam(kiv::String("EventEffects")))
    container.LoadAttachments(owner, *list);
}

void EffectContainer::LoadAttachments(Entity* entityOwner, const EntityParam& list) {
  // Kept as a plain pointer that PlayEffect uses later, so the owner must still exist whenever an
  // effect is played.
  owner = entityOwner;
  for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
    const DataEntity* element = list.GetEntityAt(i);
    if (!element) continue;
    EffectEntry entry;
    entry.sound = Text(*element, "Sound");
    entry.linkedSound = Text(*element, "LinkedSound");
    ParticleSystemSlot* slot = SlotOf(*element);
    // Without a slot or its particle system the entry keeps only its sounds, and its placement
    // keys are not read.
    if (slot && slot->particleSystem) {
      ParticleSystemEntity* prototype = slot->particleSystem;
      entry.particleSystem = new ParticleSystemEntity(prototype->GetTemplate());
      entry.particleSystem->Create(prototype);
      const kiv::String type = Text(*element, "AttachmentType");
      if (type == kiv::String("AttachPoint")) {
        entry.attachmentType = EffectEntry::kAttachPoint;
      } else if (!(type == kiv::String("Offset"))) {
        // A missing type arrives here as well. The entry then keeps its default kOffset, so the
        // offset keys are still read below.
        KIV_LOG(kiv::kLogError, "[AttachmentTypeDef] Name of value is wrong or unhandled. Value - '%s'.",
                type.IsNull() ? "" : type.CStr());
      }
      if (entry.attachmentType == EffectEntry::kAttachPoint) {
        entry.attachPointName = Text(*element, "AttachPointName");
      } else {
        if (const std::shared_ptr<const EntityParam> attached = Quiet(*element, "IsAttached"))
          entry.attached = attached->GetBoolAt(0);
        if (const std::shared_ptr<const EntityParam> offset = Quiet(*element, "Offset")) {
          if (const FloatGroup* group = offset->GetFloatsAt(0)) {
            for (int k = 0; k < 3; ++k) entry.offset[k] = group->v[k];
          }
        }
      }
    }
    // Elements without a name all share the empty one, because NameLess compares null as "", so
    // only the first of them is kept.
    const kiv::String name = Text(*element, "Name");
    if (entries.count(name)) {
      // The first entry of a name stays.
      if (entry.particleSystem) entry.particleSystem->Unlink();
      continue;
    }
    entries.emplace(name, entry);
  }
}

void EffectContainer::PlayEffect(const kiv::String& name) {
  auto found = entries.find(name);
  if (found == entries.end()) return;
  EffectEntry& entry = found->second;
  // Sounds come before the particle test, so an entry with only sounds still plays.
  PlaySound(entry.sound);
  PlaySound(entry.linkedSound);
  ParticleSystemEntity* effect = entry.particleSystem;
  if (!effect) return;
  // A running effect starts again from its beginning.
  if (effect->activated) effect->Deactivate();
  effect->Activate();
  if (!owner) return;
  if (entry.attachmentType == EffectEntry::kAttachPoint) {
    effect->AttachToNode(owner, entry.attachPointName, kAttachFlags);
  } else if (entry.attachmentType == EffectEntry::kOffset && entry.attached) {
    effect->AttachToNode(owner, kiv::String(), kAttachFlags);
    effect->SetPosition(entry.offset, 1);
    effect->SetRotation(entry.rotation, 1);
  } else if (entry.attachmentType == EffectEntry::kOffset) {
    const float* at = owner->GetPosition();
    // Placed once, with the offset added along the world axes: an owner at (10, 0, 5) and an
    // offset of (0, 2, 0) give (10, 2, 5). Later moves of the owner do not carry the effect along.
    const float position[3] = {at[0] + entry.offset[0], at[1] + entry.offset[1], at[2] + entry.offset[2]};
    float rotation[4];
    kiv::Quaternion::Multiply(entry.rotation, owner->GetRotation(), rotation);
    effect->SetPosition(position, 1);
    effect->SetRotation(rotation, 1);
  }
}

void EffectContainer::StopEffect(const kiv::String& name) {
  auto found = entries.find(name);
  if (found == entries.end() || !found->second.particleSystem) return;
  ParticleSystemEntity* effect = found->second.particleSystem;
  effect->Deactivate();
  // The next PlayEffect attaches an attached kind again, so nothing is lost by detaching here.
  effect->AttachToNode(nullptr, kiv::String(), kAttachFlags);
}

void EffectContainer::Clear() {
  // The destructor runs this too; a second call finds an empty table and does nothing.
  for (auto& [name, entry] : entries) {
    if (entry.particleSystem) entry.particleSystem->Unlink();
    entry.particleSystem = nullptr;
  }
  entries.clear();
}
