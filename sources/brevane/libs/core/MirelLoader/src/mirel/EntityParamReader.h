#pragma once
// Readers of entity references held in path parameters: each path is resolved through the project
// and the entity found is cast to the class the caller expects (the game reads its material
// references this way). An entity that is not found, or is of another class, reads as null.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/KivString.h"
#include "core/TypeIdentity.h"
#include "mirel/DataEntity.h"
#include "mirel/Project.h"

struct EntityParamReader {
  // multi: appends one pair per value of the parameter (its value name, or the empty text, and the
  // entity its path names, null included). Otherwise appends the entity that the first path names,
  // only when there is one. A missing parameter appends nothing (and logs as the lookups do).
  template <class T>
  static void ReadList(const DataEntity& entity, std::vector<std::pair<kiv::String, T*>>& list, const kiv::String& name,
                       bool multi) {
    if (multi) {
      const std::shared_ptr<EntityParam> param = entity.FindParam(name);
      if (!param) return;
      const std::uint32_t count = param->GetCount();
      if (list.capacity() < count) list.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        const mirel::Path* path = param->GetPathAt(i);
        list.emplace_back(param->GetValueName(i), path ? Find<T>(*path) : nullptr);
      }
      return;
    }
    mirel::Path path;
    if (!entity.GetPath(name, &path, 0)) return;
    if (T* found = Find<T>(path)) list.emplace_back(kiv::String(), found);
  }

  // out = the entity that the first path of the parameter names (null when none); untouched when
  // the parameter has no value.
  template <class T>
  static void ReadRef(const DataEntity& entity, T*& out, const kiv::String& name) {
    if (!entity.HasParamValue(name, 0)) return;
    mirel::Path path;
    out = entity.GetPath(name, &path, 0) ? Find<T>(path) : nullptr;
  }

 private:
  template <class T>
  static T* Find(const mirel::Path& path) {
    mirel::Project* project = mirel::Project::Instance();
    return project ? kiv::Cast<T>(project->FindEntity(path)) : nullptr;
  }
};
