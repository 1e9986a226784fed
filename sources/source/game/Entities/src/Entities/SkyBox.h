#pragma once
// SkyBox (record type "SkyBox"): the decoration of the sky. It travels with the main camera, except
// along the axes it keeps at its starting place ("KeepOriginalX", "KeepOriginalY",
// "KeepOriginalZ"; the altitude is kept unless the record clears "KeepOriginalZ"), and is never
// frustum-culled. Materials of the technique "skybox_light.xml" flash as lightning: each one's
// "alphaValue" runs a blinking flash after a random cooldown, with speed, blink count and cooldown
// drawn from the record's ranges ("LightningPeriodSpeedMin/Max", "LightningBlinkingCountMin/Max",
// "LightningTimerCooldownMin/Max", seconds) through the game's shared random generator.
#include <cstdint>
#include <vector>

#include "Entities/Deco.h"

class SkyBox : public Deco {
  DECLARE_TYPE_IDENTITY(SkyBox, "SkyBox", Deco)
 public:
  static const kiv::String kRecordType;          // "SkyBox"
  static const kiv::String kLightningTechnique;  // "skybox_light.xml"

  // One lightning material: where its "alphaValue" sits in pass 0, and its flash.
  struct Lightning {
    MaterialEntity* material = nullptr;
    std::int32_t row = -1;
    float speed = 0.0f;          // radians of the flash per second
    float blinkingCount = 0.0f;  // blinks within one flash
    float timer = 0.0f;          // seconds; negative while cooling down
    float phase = 0.0f;          // radians
  };

  // A decoration that starts active.
  explicit SkyBox(const EntityTemplate& entityTemplate);

  // The decoration's step, the keep flags and starting place, and the lightning materials with
  // their ranges; each lightning starts dark after a first draw.
  void SyncTransformFromNode() override;
  // The decoration's update, then each lightning's flash by the frame time.
  using Entity::Update;
  void Update() override;
  // To the main camera (keeping the kept axes), no frustum culling, then the decoration's render.
  void Render() override;
  bool IsUpdatable() const override { return true; }
  bool IsRenderable() const override { return true; }

  // New speed, blink count, cooldown and phase from four draws of the game's random generator.
  void RandomizeLightning(Lightning& lightning) const;
  // Advances one lightning by `seconds` and answers its "alphaValue", or a negative value while it
  // cools down (the material keeps its value then). A finished flash draws anew and answers 0.
  float AdvanceLightning(Lightning& lightning, float seconds) const;

  std::uint8_t keep[3] = {0, 0, 1};
  float startPosition[3] = {0, 0, 0};
  std::vector<Lightning> lightning;
  float periodSpeed[2] = {0, 0};    // min, max
  float blinkingCount[2] = {0, 0};  // min, max
  float cooldown[2] = {0, 0};       // min, max; seconds

 private:
  void SetAlpha(Lightning& lightning, float value);
};
