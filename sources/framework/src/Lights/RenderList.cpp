/*
 * Splits the registered lights by their global flag and gives each kind its own route in Rebuild.
 * Enabled global lights are converted and sent to the driver on each call, while local ones are
 * matched against the active objects' spheres only when dirty or changed is set. Add, Remove and
 * Clear alter the lists at once, but new assignments appear only after the next Rebuild.
 */
#include "Lights/RenderList.h"

#include <algorithm>
#include <utility>

#include "video/Driver/Driver.h"
#include "video/GLES20/Lights.h"

using kiv::video::LightData;

namespace {

RenderList* g_instance = nullptr;

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// The driver's light description of a record: its type, place, direction, colours (diffuse scaled
// by the intensity), shadow, attenuations and cone half-angles.
kiv::video::Light ToDriverLight(const LightData& data) {
  kiv::video::Light light;
  light.kind = data.type;
  for (std::size_t i = 0; i < 3; ++i) {
    light.position[i] = data.position[i];
    light.direction[i] = data.direction[i];
    light.ambient[i] = data.ambient[i];
    light.diffuse[i] = data.diffuse[i] * data.intensity;
    light.specular[i] = data.specular[i];
    light.shadow[i] = data.shadow[i];
  }
  light.maxShadow = data.maxShadow;
  light.attenuationConstant = data.attenuationConstant;
  light.attenuationLinear = data.attenuationLinear;
  light.attenuationQuadratic = data.attenuationQuadratic;
  light.coneAngle = data.coneHalfAngle;
  light.smoothBeginAngle = data.innerConeHalfAngle;
  return light;
}

}  // namespace

RenderList::RenderList() { g_instance = this; }

RenderList::~RenderList() {
  // A newer list may already have taken the pointer, and then it must stay.
  if (g_instance == this) g_instance = nullptr;
}

RenderList* RenderList::Instance() { return g_instance; }

void RenderList::Add(LightData* light) {
  if (!light) return;
  // No dirty mark is needed here, since Rebuild sends the global lights again on each call.
  if (light->global) {
    AddOnce(globalLights_, light);
    return;
  }
  AddOnce(localLights_, light);
  dirty = 1;
}

void RenderList::Remove(LightData* light) {
  if (!light) return;
  // The flag picks the list to search, so it must still hold the value it had at Add.
  if (light->global) {
    globalLights_.erase(std::remove(globalLights_.begin(), globalLights_.end(), light), globalLights_.end());
    return;
  }
  dirty = 1;
  localLights_.erase(std::remove(localLights_.begin(), localLights_.end(), light), localLights_.end());
  visibleLocal_.erase(std::remove(visibleLocal_.begin(), visibleLocal_.end(), light), visibleLocal_.end());
  // Inactive objects are emptied too, as they can still hold the light from an earlier Rebuild;
  // active ones get their remaining lights back at the next one.
  for (LitObject* object : litObjects_) object->lights.clear();
}

void RenderList::Clear() {
  dirty = 1;
  globalLights_.clear();
  localLights_.clear();
  visibleLocal_.clear();
  for (LitObject* object : litObjects_) object->lights.clear();
}

void RenderList::AddLitObject(LitObject* object) {
  if (object) AddOnce(litObjects_, object);
}

LightData* RenderList::UseGlobalLight(std::size_t index) {
  if (index >= globalLights_.size()) return nullptr;
  LightData* light = globalLights_[index];
  ++light->useCounter;
  changed = 1;
  return light;
}

void RenderList::Rebuild() {
  if (dirty || changed) {
    visibleLocal_.clear();
    for (LightData* light : localLights_) {
      if (light->enabled) visibleLocal_.push_back(light);
    }
    activeObjects_.clear();
    for (LitObject* object : litObjects_) {
      if (object->active) activeObjects_.push_back(object);
    }
    std::vector<std::pair<float, LightData*>> reached;
    for (LitObject* object : activeObjects_) {
      reached.clear();
      for (LightData* light : visibleLocal_) {
        // Counted for each pair of visible light and active object, before the distance test, so
        // lights that reach nothing are counted as well.
        light->useCounter += 2;
        changed = 1;
        float d2 = 0.0f;
        for (int i = 0; i < 3; ++i) {
          const float d = light->position[i] - object->centre[i];
          d2 += d * d;
        }
        const float reach = object->radius + light->activationRadius;
        // Comparing squares spares the root. An offset of (3, 4, 0) gives d2 25: a reach of 6
        // gives 36 and the light is taken, a reach of 5 gives 25 and it is not, so spheres that
        // just touch do not count.
        if (d2 < reach * reach) reached.emplace_back(d2, light);
      }
      // Stable, so lights at equal distance keep the order in which they were added.
      std::stable_sort(reached.begin(), reached.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      object->lights.clear();
      for (const auto& entry : reached) object->lights.push_back(entry.second);
    }
  }
  if (kiv::video::Driver* driver = kiv::video::Driver::Instance()) {
    driver->ClearLights();
    for (LightData* light : globalLights_) {
      if (!light->enabled) continue;
      ++light->useCounter;
      changed = 1;
      if (light->type == LightData::kProjectiveGlobe) continue;
      ++light->useCounter;
      driver->AddLight(ToDriverLight(*light));
    }
  }
  dirty = 0;
  changed = 0;
}

LightData* RenderList::FindFirstMarked() const {
  for (LightData* light : globalLights_) {
    if (light->useForShadows) return light;
  }
  for (LightData* light : localLights_) {
    if (light->useForShadows) return light;
  }
  return nullptr;
}
