#pragma once
// Renders the ProjectiveGlobe lights of the render list into a small off-screen texture seen from
// an orthographic camera above them, and publishes the matrix that maps world positions into that
// texture. Techniques that sample the target "projectiveLightMap" and read the global parameter
// "ProjectiveLightMapVPMatrix" project the lights onto the scene.
//
// The owner sets `enabled`; the render set-up calls Render while `enabled` and `dirty` are both set.
#include <cstdint>
#include <memory>

#include "scene/Camera.h"

class RenderList;

namespace kiv::video {
class Painter;
class RenderTarget;
}  // namespace kiv::video

class ProjectiveLightMapManager {
 public:
  static constexpr const char* kTargetName = "projectiveLightMap";
  static constexpr const char* kTargetFormat = "T888";
  static constexpr const char* kMatrixName = "ProjectiveLightMapVPMatrix";
  static constexpr const char* kTechnique = "_projective_light_map";
  static constexpr std::uint32_t kSize = 128;

  // `painter` draws the light quads (the game's second painter); `list` is the scene's render
  // list, the process-wide one when null. Makes sure the target exists and publishes the identity
  // matrix. The newest manager is the process-wide one until it is destroyed.
  explicit ProjectiveLightMapManager(kiv::video::Painter& painter, RenderList* list = nullptr);
  ~ProjectiveLightMapManager();

  // The process-wide manager, or null (lights mark its map for redrawing through it).
  static ProjectiveLightMapManager* Instance();
  ProjectiveLightMapManager(const ProjectiveLightMapManager&) = delete;
  ProjectiveLightMapManager& operator=(const ProjectiveLightMapManager&) = delete;

  // Finds or creates the target; an existing target's colour texture is cleared to black.
  void Init();
  // Clears the map, places the light camera over the lights, publishes the matrix and draws one
  // quad per light through the painter into the target; clears `dirty`.
  void Render();

  const std::shared_ptr<kiv::video::RenderTarget>& GetRenderTarget() const { return renderTarget_; }
  // The light camera of the last render and the matrix published then.
  const kiv::scene::Camera& GetLightCamera() const { return camera_; }
  const float* GetMatrix() const { return matrix_; }

  std::uint8_t enabled = 0;
  std::uint8_t dirty = 1;

 private:
  void Publish(const float matrix[16]);

  std::shared_ptr<kiv::video::RenderTarget> renderTarget_;
  kiv::video::Painter& painter_;
  RenderList* list_ = nullptr;
  kiv::scene::Camera camera_;
  float matrix_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
