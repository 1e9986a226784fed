#pragma once
// The level's registry of lights. Light entities add their records while they are active; the
// render set-ups rebuild the list after they change lights: global lights go to the video driver,
// local lights are assigned to the lit objects they reach, nearest first. The list only points at
// the records, which their owners keep alive while they are listed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "video/LightData.h"

// An object that receives local lights: its bounding sphere and the lights that reach it.
struct LitObject {
  std::vector<kiv::video::LightData*> lights;  // nearest first
  float centre[3] = {0, 0, 0};
  float radius = 0.0f;
  std::uint8_t active = 1;
};

class RenderList {
 public:
  // Installs itself as the process-wide list; the destructor clears that pointer.
  RenderList();
  ~RenderList();
  RenderList(const RenderList&) = delete;
  RenderList& operator=(const RenderList&) = delete;

  // The process-wide list of the current level, or null.
  static RenderList* Instance();

  // A global light goes to the global lights, a local one to the local lights; never twice.
  void Add(kiv::video::LightData* light);
  void Remove(kiv::video::LightData* light);
  void Clear();
  // Hands the enabled global lights to the driver (ProjectiveGlobe lights only counted) and, when
  // something changed, reassigns the visible local lights to the active lit objects.
  void Rebuild();
  // The first light marked for shadows, global lights first; null when none.
  kiv::video::LightData* FindFirstMarked() const;

  void AddLitObject(LitObject* object);

  std::size_t GlobalLightCount() const { return globalLights_.size(); }
  // A global light through its accessor: the use is counted and the list marked changed.
  kiv::video::LightData* UseGlobalLight(std::size_t index);
  const std::vector<kiv::video::LightData*>& GlobalLights() const { return globalLights_; }
  const std::vector<kiv::video::LightData*>& LocalLights() const { return localLights_; }

  std::uint8_t dirty = 0;
  std::uint8_t changed = 0;

 private:
  std::vector<kiv::video::LightData*> globalLights_;
  std::vector<kiv::video::LightData*> localLights_;
  std::vector<LitObject*> litObjects_;
  std::vector<kiv::video::LightData*> visibleLocal_;
  std::vector<LitObject*> activeObjects_;
};
