#pragma once
// LightEntity (record type "Light"): a light placed in the level. Its record becomes a light record
// (LightData) that sits in the level's render list exactly while the entity is activated and its
// render bit is set. A light used for shadows owns the shadow camera the level render draws the
// shadow map through; the camera keeps the light's offset from the main character every frame.
//
// Record keys, in reading order: "GlobalLight"; "PaletteTexture" (global lights) or
// "ActivationRadius"; "DiffuseColor"; "LightType" (Point, Spot, Directional, Ambient,
// ProjectiveGlobe; letter case ignored, an unknown name counts as Point); the type's own keys
// ("AmbientColor", "SpecularColor", "AttenuationConstant", "AttenuationLinear",
// "AttenuationQuadratic", "ConeAngle", "SmoothCoeff", "Radius", "Power", "Intensity");
// "UseForShadows"; for a shadow light "ShadowColor", "MaxShadow", "Orthogonal", "OrthogonalZoom",
// "FovDegree", "NearDistance", "FarDistance".
#include <cstdint>

#include "Entities/Base/GameEntity.h"
#include "mirel/BaseUpdatable.h"
#include "video/LightData.h"

class LightEntity : public GameEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(LightEntity, "LightEntity", GameEntity, BaseUpdatable)
 public:
  static const kiv::String kRecordType;  // "Light"
  static constexpr std::int32_t kUpdateOrder = 500;

  // Starts active, outside the activity window's control.
  explicit LightEntity(const EntityTemplate& entityTemplate);
  // Leaves the render list.
  ~LightEntity() override;

  // The type of a "LightType" name (letter case ignored, whole name only); an unknown name is logged
  // and counts as Point.
  static std::int32_t LightTypeOf(const kiv::String& name);

  // GameEntity's step, then a new light record from the record's keys.
  void SyncTransformFromNode() override;
  // Joins the render list when it activates the entity and the render bit is set.
  bool Activate() override;
  // Hides the entity and leaves the render list.
  bool Deactivate() override;
  // Sets the render bit; while activated the light joins (on) or leaves (off) the render list.
  void SetRenderFlag(bool on) override;

  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  // A shadow light's camera goes to the main character's position plus the light's. The per-frame
  // hook of the scene entity stays as it is.
  using Entity::Update;
  void Update() override;

  kiv::video::LightData* GetRenderObject() { return &light; }

  kiv::video::LightData light;

 private:
  // Joins or leaves the render list (each once), raising the change counter and marking the list
  // and a ProjectiveGlobe light's projective map.
  void SetListed(bool on);
  void ReadShadowCamera();

  bool listed_ = false;
};
