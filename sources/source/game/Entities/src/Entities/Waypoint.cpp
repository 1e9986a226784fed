/*
 * Reads a waypoint's links and optional linked decoration from its record, turning stored paths
 * into entity pointers through the project. Init drops earlier results first, so running it again
 * rebuilds the links instead of appending. The decoration is assembled in a local object and
 * published in the last step, which leaves linkedDeco null on each early return.
 */
#include "Entities/Waypoint.h"

#include "Entities/Deco.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

const kiv::String Waypoint::kWaypoints = "Waypoints";
const kiv::String Waypoint::kHasLinkedDeco = "HasLinkedDeco";
const kiv::String Waypoint::kLinkedDeco = "LinkedDeco";
const kiv::String Waypoint::kAppearingInitialOffset = "AppearingInitialOffset";

namespace {

template <class T>
T* Resolve(const mirel::Path* path) {
  mirel::Project* project = mirel::Project::Instance();
  return path && project ? kiv::Cast<T>(project->FindEntity(*path)) : nullptr;
}

}  // namespace

void Waypoint::Init() {
  Entity::Init();
  links.clear();
  if (const std::shared_ptr<EntityParam> list = FindParam(kWaypoints)) {
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
      if (Waypoint* next = Resolve<Waypoint>(list->GetPathAt(i))) links.push_back(next);
    }
  } else {
    KIV_LOG(kiv::kLogError, "[%s] Didn't find param - '%s'", "Waypoint", kWaypoints.CStr());
  }
  linkedDeco.reset();
  bool hasLinkedDeco = false;
  GetBool(kHasLinkedDeco, &hasLinkedDeco);
  if (!hasLinkedDeco) return;
  auto linked = std::make_shared<LinkedDeco>();
  GetVec3f(kAppearingInitialOffset, linked->appearingOffset);
  mirel::Path path;
  if (!HasParamValue(kLinkedDeco, 0) || !GetPath(kLinkedDeco, &path)) {
    KIV_LOG(kiv::kLogError, "[%s] Didn't find param - '%s'", "Waypoint", kLinkedDeco.CStr());
    return;
  }
  Deco* deco = Resolve<Deco>(&path);
  if (!deco) return;
  linked->deco = deco;
  const float* at = deco->GetPosition();
  // The three floats are copied, so a later move of the decoration does not change the stored
  // position.
  std::copy(at, at + 3, linked->position);
  linkedDeco = std::move(linked);
}
