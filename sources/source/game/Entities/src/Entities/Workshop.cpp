/*
 * Turns the embedded components into spawn records or pooled counts. Both methods walk the list
 * through ForEachComponent, which resolves each component's reference and hands over the pair.
 * Only the spawn pass asks for logging, so counting does not repeat its messages.
 */
#include "Entities/Workshop.h"

#include <algorithm>

#include "Entities/MovingContainerRecords.h"
#include "mirel/EntityParam.h"

namespace {

const kiv::String kComponents("Components");

// Calls visit(component, entity) for every embedded component, in order; entity is null where the
// reference does not resolve (logged when log is set).
template <class Visit>
void ForEachComponent(const Workshop& workshop, bool log, Visit&& visit) {
  // This check comes before the list is dereferenced; without a value nothing is visited.
  if (!workshop.HasParamValue(kComponents, 0)) return;
  const std::shared_ptr<EntityParam> list = workshop.FindParam(kComponents);
  const char* owner = workshop.GetName().IsNull() ? "" : workshop.GetName().CStr();
  for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
    const Entity* component = kiv::Cast<Entity>(list->GetEntityAt(i));
    if (!component) continue;
    visit(*component, ResolveEntityReference(*component, "Workshop", owner, log));
  }
}

}  // namespace

void Workshop::CollectSpawnRecords(std::vector<SpawnRecord>& records) {
  ForEachComponent(*this, true, [&records](const Entity& component, GameEntity* entity) {
    if (!entity) return;
    SpawnRecord record;
    record.definition = entity;
    // The transform comes from the component, not from the entity it refers to, so several
    // components can place the same entity differently.
    std::copy_n(component.GetPosition(), 3, record.position);
    std::copy_n(component.GetRotation(), 4, record.rotation);
    std::copy_n(component.GetScale(), 3, record.scale);
    records.push_back(record);
  });
}

void Workshop::CountPooledEntities(PooledCounts& counts) {
  ForEachComponent(*this, false, [&counts](const Entity&, GameEntity* entity) { CountPooledEntity(entity, counts); });
}
