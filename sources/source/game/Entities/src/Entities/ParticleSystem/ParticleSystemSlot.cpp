/*
 * Resolves a slot's record into a pointer to a particle-system entity at each transform sync. The
 * type text decides which parameter supplies the path, and the project looks that path up; a
 * failed step leaves the pointer null. EffectContainer uses the result as the prototype for its
 * own particle entities.
 */
#include "Entities/ParticleSystem/ParticleSystemSlot.h"

#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "core/Log.h"

#include <cstring>
#include "mirel/Project.h"

const kiv::String ParticleSystemSlot::kRecordType("ParticleSystemSlot");

void ParticleSystemSlot::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  // Reset before reading, so a repeated sync cannot leave the earlier kind or pointer behind.
  slotType = kEmpty;
  particleSystem = nullptr;
  kiv::String type;
  GetString(kiv::String("Type"), &type);
  if (type == kiv::String("Object")) {
    slotType = kObject;
  } else if (type == kiv::String("Reference")) {
    slotType = kReference;
  } else if (!(type == kiv::String("Empty"))) {
    KIV_LOG(kiv::kLogError, "[SlotTypeDef] Name of value is wrong or unhandled. Value - '%s'.",
            type.IsNull() ? "" : type.CStr());
  }
  mirel::Project* project = mirel::Project::Instance();
  if (slotType == kObject) {
    mirel::Path path;
    // An Object slot without a path stays null and logs nothing, unlike a Reference slot.
    if (project && HasParamValue(kiv::String("ParticleSystem"), 0) && GetPath(kiv::String("ParticleSystem"), &path))
      particleSystem = kiv::Cast<ParticleSystemEntity>(project->FindEntity(path));
  } else if (slotType == kReference) {
    // The reference is a path parameter or a path written as text.
    mirel::Path path;
    if (const std::shared_ptr<EntityParam> ref = FindParam(kiv::String("ParticleSystemRef"))) {
      if (const mirel::Path* value = ref->GetPathAt(0)) {
        path = *value;
      } else if (const kiv::String* text = ref->GetTextAt(0); text && !text->IsNull()) {
        path.Parse(text->CStr(), static_cast<std::uint32_t>(std::strlen(text->CStr())));
      }
    }
    // One test covers a missing parameter, an empty path and null text. The slot stays kReference
    // with a null pointer.
    if (path.components.Empty()) {
      KIV_LOG(kiv::kLogError, "[%s] Designers: Empty path in slot!", "ParticleSystemSlot");
      return;
    }
    if (project) particleSystem = kiv::Cast<ParticleSystemEntity>(project->FindEntity(path));
  }
}
