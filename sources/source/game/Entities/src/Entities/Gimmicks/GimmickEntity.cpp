/*
 * Builds a placed gimmick from its definition and keeps its trigger connections in step with its
 * state. OnCreated settles the definition first, because the model, the effect and the triggers
 * are all made from what it names. Activate and SetActiveState then let the update flag decide
 * whether the triggers are heard, while Reset connects them outright. Parts hang on the gimmick's
 * node with local transforms. The four connections are shared state: each handler cuts its own,
 * and ConnectTriggers renews them together.
 */
#include "Entities/Gimmicks/GimmickEntity.h"

#include "Entities/Base/LocationDef.h"
#include "Entities/Deco.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/PathEntity.h"
#include "Entities/Triggers/TriggerEntity.h"
#include "Sound/SoundMgr.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "mirel/Project.h"
#include "scene/Model.h"

namespace {

// A part's place at its gimmick: its local transform while attached, else its own.
void LocalPlace(const Entity& part, const float*& position, const float*& rotation) {
  // The results are pointers, not copies of the numbers, so they are to be used at once, before
  // the part is attached elsewhere or dropped.
  if (const Entity::Attachment* attachment = part.GetAttachment()) {
    position = attachment->localPosition;
    rotation = attachment->localRotation;
  } else {
    position = part.Entity::GetPosition();
    rotation = part.Entity::GetRotation();
  }
}

}  // namespace

const kiv::String GimmickEntity::kRecordType = "GimmickEntity";
const kiv::String GimmickEntity::kGimmickDefKey = "GimmickDef";

GimmickEntity::GimmickEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CompoundEntity(entityTemplate) {}

GimmickEntity::~GimmickEntity() {
  // The connected lambdas hold this, so they are cut before the rest goes. The qualified call
  // names this class's version, since a derived override no longer runs during base destruction.
  GimmickEntity::DisconnectTriggers();
  // The effect was attached without AddChild, so the compound does not know it and it has to be
  // unlinked here.
  DropPart(particleEffect);
}

void GimmickEntity::OnCreated() {
  // A zone's entry replaces a definition set earlier by CopyFrom or CreateFromDefinition. Without
  // such an entry the earlier one stays, and the parameter is read only if there is still none.
  if (auto* byZone = kiv::Cast<GimmickDef>(FindLocationDefinition(*this))) definition = byZone;
  if (!definition) {
    mirel::Path path;
    mirel::Project* project = mirel::Project::Instance();
    if (project && HasParamValue(kGimmickDefKey, 0) && GetPath(kGimmickDefKey, &path) && !path.components.Empty())
      definition = kiv::Cast<GimmickDef>(project->FindEntity(path));
  }
  // The model comes before the effect, because the effect may name a node and GetNodeTransform
  // finds named nodes through the model.
  CreateModel();
  CreateParticleEffect();
  // Gimmicks of the library are prototypes: they never meet the runner.
  if (!(GetFlags() & kFlagLibrary)) {
    CreateTrigger(trigger, false);
    CreateTrigger(secondTrigger, true);
  }
  GameEntity::OnCreated();
}

void GimmickEntity::Reset(std::uint8_t argument) {
  CompoundEntity::Reset(argument);
  if (particleEffect) particleEffect->Deactivate();
  // Unlike UpdateTriggerListeners this does not look at the update flag, so a reset arms the
  // listeners whatever the flag says.
  ConnectTriggers();
}

bool GimmickEntity::Activate() {
  const bool done = CompoundEntity::Activate();
  // Runs even when the compound reports false, so the connections match the flag either way. It
  // also arms one-shot listeners that were already spent.
  UpdateTriggerListeners();
  return done;
}

bool GimmickEntity::Deactivate() {
  // A refusal leaves the effect and the listeners as they were.
  if (!CompoundEntity::Deactivate()) return false;
  if (particleEffect) particleEffect->Deactivate();
  DisconnectTriggers();
  return true;
}

bool GimmickEntity::GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) {
  if (nodeName.IsNull() || nodeName.Length() == 0) return Entity::GetNodeTransform(nodeName, outPosition, outRotation);
  // Without a loaded model the call fails before either output array is written, so callers must
  // test the result.
  if (!model || !model->GetModel()) return false;
  return model->GetNodeTransform(nodeName, outPosition, outRotation);
}

void GimmickEntity::SetActiveState(bool activeState, bool force) {
  // Comparing old and new state keeps a call that changes nothing from arming listeners that have
  // already fired.
  const std::uint8_t before = active;
  CompoundEntity::SetActiveState(activeState, force);
  if (active != before) UpdateTriggerListeners();
}

void GimmickEntity::CopyFrom(GimmickEntity* prototype, bool deep) {
  if (!prototype) return;
  GameEntity::InitFromRecord(prototype);
  definition = prototype->definition;
  // The shallow copy ends here with the parts untouched; CreateFromPrototype relies on OnCreated
  // to build them from the definition.
  if (!deep) return;
  // Only the parts the prototype has are copied.
  if (prototype->model) {
    DropPart(model);
    model = new Deco(prototype->model->GetTemplate());
    model->Create(prototype->model);
    const float *position, *rotation;
    // Takes the place relative to the prototype, so the copy's part sits at the same offset
    // wherever the copy stands.
    LocalPlace(*prototype->model, position, rotation);
    AttachPart(*model, position, rotation);
  }
  TriggerEntity* sources[2] = {prototype->trigger, prototype->secondTrigger};
  TriggerEntity** targets[2] = {&trigger, &secondTrigger};
  for (int i = 0; i < 2; ++i) {
    if (!sources[i]) continue;
    // The old trigger goes before its pointer is overwritten, or it would stay linked with nothing
    // left here to reach it.
    DropPart(*targets[i]);
    auto* copy = new TriggerEntity(sources[i]->GetTemplate());
    copy->CopyFrom(sources[i]);
    copy->SyncTransformFromNode();
    *targets[i] = copy;
    const float *position, *rotation;
    LocalPlace(*sources[i], position, rotation);
    AttachPart(*copy, position, rotation);
  }
}

void GimmickEntity::CreateFromPrototype(GimmickEntity* prototype) {
  CopyFrom(prototype, false);
  SyncTransformFromNode();
  OnCreated();
}

void GimmickEntity::CreateFromDefinition(GimmickDef* gimmickDefinition) {
  // Set before OnCreated, which builds from it unless the current zone supplies another
  // definition.
  definition = gimmickDefinition;
  SyncTransformFromNode();
  OnCreated();
}

void GimmickEntity::UpdateTriggerListeners() {
  if (GetFlags() & kFlagUpdate) {
    ConnectTriggers();
  } else {
    DisconnectTriggers();
  }
}

void GimmickEntity::ConnectTriggers() {
  // Cutting first means that no old connection outlives the early return below or a trigger that
  // is no longer there.
  DisconnectTriggers();
  // A definition without a kind record (no "Type", or one not known) leaves nothing to act on.
  if (!definition || !definition->specification) return;
  if (trigger) {
    triggerEnter = trigger->enterSignal.Connect([this](GameEntity* entity) { OnTriggerEnter(entity); });
    triggerExit = trigger->exitSignal.Connect([this](GameEntity* entity) { OnTriggerExit(entity); });
  }
  if (secondTrigger) {
    secondTriggerEnter =
        secondTrigger->enterSignal.Connect([this](GameEntity* entity) { OnSecondTriggerEnter(entity); });
    secondTriggerExit = secondTrigger->exitSignal.Connect([this](GameEntity* entity) { OnSecondTriggerExit(entity); });
  }
}

void GimmickEntity::DisconnectTriggers() {
  triggerEnter.Disconnect();
  triggerExit.Disconnect();
  secondTriggerEnter.Disconnect();
  secondTriggerExit.Disconnect();
}

void GimmickEntity::OnTriggerEnter(GameEntity*) {
  triggerEnter.Disconnect();
  if (particleEffect) particleEffect->Activate();
  // A null or empty sound name plays nothing; the effect above does not depend on it.
  if (definition && !definition->onTriggerSound.IsNull() && definition->onTriggerSound.Length() > 0) {
    if (SoundMgr* sounds = SoundMgr::Instance()) sounds->PlaySound(definition->onTriggerSound, nullptr, 0.0f);
  }
}

void GimmickEntity::OnTriggerExit(GameEntity*) { triggerExit.Disconnect(); }
void GimmickEntity::OnSecondTriggerEnter(GameEntity*) { secondTriggerEnter.Disconnect(); }
void GimmickEntity::OnSecondTriggerExit(GameEntity*) { secondTriggerExit.Disconnect(); }

void GimmickEntity::CreateModel() {
  // Dropped before the source is looked up, so a definition without a model leaves the gimmick
  // with none rather than the old one.
  DropPart(model);
  Deco* source = definition ? definition->model : nullptr;
  if (!source) return;
  model = new Deco(source->GetTemplate());
  model->Create(source);
  // The offset is a plain difference of positions: a source at (12, 3, 0) and a definition at (10,
  // 1, 0) give (2, 2, 0). The Entity:: calls read the base position, past any override.
  const float* sourcePosition = source->Entity::GetPosition();
  const float* definitionPosition = definition->Entity::GetPosition();
  const float position[3] = {sourcePosition[0] - definitionPosition[0], sourcePosition[1] - definitionPosition[1],
                             sourcePosition[2] - definitionPosition[2]};
  float rotation[4];
  kiv::Quaternion::Multiply(definition->Entity::GetRotation(), source->Entity::GetRotation(), rotation);
  // The pose follows the animation as soon as it advances.
  if (kiv::scene::Model* shown = model->GetModel()) shown->updateMode = 0;
  AttachPart(*model, position, rotation);
}

void GimmickEntity::CreateTrigger(TriggerEntity*& child, bool second) {
  // The child is a reference to the member pointer, so dropping and creating here change trigger
  // or secondTrigger itself.
  DropPart(child);
  TriggerEntity* source = definition ? (second ? definition->secondTrigger : definition->trigger) : nullptr;
  if (!source) return;
  child = new TriggerEntity(source->GetTemplate());
  child->Create(source);
  float position[3];
  NodePosition(*source, position);
  float rotation[4];
  kiv::Quaternion::Multiply(definition->Entity::GetRotation(), source->Entity::GetRotation(), rotation);
  AttachPart(*child, position, rotation);
}

void GimmickEntity::CreateParticleEffect() {
  DropPart(particleEffect);
  ParticleSystemEntity* source = definition ? definition->particleEffect : nullptr;
  if (!source) return;
  particleEffect = new ParticleSystemEntity(source->GetTemplate());
  particleEffect->Create(source);
  // A missing dummy name becomes a null string, which GetNodeTransform answers with the gimmick
  // itself instead of a model node.
  const kiv::String node = definition->particleDummyName ? *definition->particleDummyName : kiv::String();
  particleEffect->AttachToNode(this, node, kEffectAttachFlags);
  particleEffect->SetPosition(definition->particleOffset, 1);
}

void GimmickEntity::RestartModelAnimation() {
  kiv::scene::Model* shown = model ? model->GetModel() : nullptr;
  if (!shown) return;
  shown->PrimaryPlayer().Restart();
  // Advancing by zero poses the first frame now without using up any animation time.
  if (shown->primary) shown->AdvanceAnimation(0);
}

void GimmickEntity::NodeRotation(Entity& entity, float out[4]) {
  // The node call returns both halves of the transform; the position is needed for the call and
  // then thrown away.
  float position[3];
  if (entity.GetNodeTransform(kiv::String(), position, out)) return;
  const float* rotation = entity.GetRotation();
  for (int i = 0; i < 4; ++i) out[i] = rotation[i];
}

void GimmickEntity::NodePosition(Entity& entity, float out[3]) {
  float rotation[4];
  if (entity.GetNodeTransform(kiv::String(), out, rotation)) return;
  const float* position = entity.GetPosition();
  for (int i = 0; i < 3; ++i) out[i] = position[i];
}

void GimmickEntity::AttachPart(GameEntity& part, const float position[3], const float rotation[4]) {
  // Attached first, so the position and rotation that follow are local to the gimmick. AddChild
  // then hands the part to the compound, which takes it down with the other children.
  part.AttachToNode(this, kiv::String(), kPartAttachFlags);
  part.SetPosition(position, 1);
  part.SetRotation(rotation, 1);
  AddChild(&part);
}

std::shared_ptr<PathEntity> GimmickEntity::CopyRidePath(const std::shared_ptr<mirel::Path>& reference,
                                                        const char* kind) const {
  mirel::Project* project = mirel::Project::Instance();
  // A null reference, a missing project and an entity of another type all end in null and share
  // the error line below, which prints an empty reference when there is none.
  PathEntity* found = reference && project ? kiv::Cast<PathEntity>(project->FindEntity(*reference)) : nullptr;
  if (!found) {
    const std::string text = reference ? reference->ToText() : std::string();
    KIV_LOG(kiv::kLogError, "[%s] Didn't find PathEntity by ref '%s' from entity '%s'", kind, text.c_str(),
            GetName().IsNull() ? "" : GetName().CStr());
    return nullptr;
  }
  // The rider gets its own copy because PlaceRidePath moves it; moving the project's entity would
  // shift the path for its other users.
  auto copy = std::make_shared<PathEntity>(found->GetTemplate());
  copy->Create(found);
  return copy;
}

void GimmickEntity::PlaceRidePath(PathEntity& path) {
  path.SetPosition(Entity::GetPosition(), 1);
  path.SetRotation(Entity::GetRotation(), 1);
  // Comes last, since the spline is rebuilt from the transform set just above.
  path.SyncTransformFromNode();
}

void GimmickEntity::TurnEffectToModel() {
  if (!particleEffect || !model) return;
  float rotation[4];
  NodeRotation(*model, rotation);
  particleEffect->SetRotation(rotation);
}
