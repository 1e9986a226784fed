/*
 * Feeds registered models to the render queue for whole-scene renders. The registry holds raw
 * pointers, so a model must be unregistered before it is destroyed.
 */
#include "GameLevel/LevelScene.h"

#include <algorithm>

#include "scene/Model.h"

void LevelScene::RegisterModel(std::uint64_t key, kiv::scene::Model* model) {
  registrations.push_back(Registration{key, model});
}

void LevelScene::UnregisterModel(const kiv::scene::Model* model) {
  // The search goes by model, not key; of two records for one model, the later stays.
  auto it = std::find_if(registrations.begin(), registrations.end(),
                         [model](const Registration& r) { return r.model == model; });
  if (it != registrations.end()) registrations.erase(it);
}

void LevelScene::Render() {
  for (const Registration& registration : registrations) {
    if (registration.model && (registration.model->GetMeshFlags() & 1u)) Add(registration.model);
  }
  // The argument selects the inherited overload; a plain Render() would call this method again
  // without end.
  Render(0u);
}
