#pragma once
// Billboard (record type "Billboard"): a decoration whose billboard nodes (the model data's list)
// turn toward the level camera every visible frame, either freely (screen-facing) or about one
// axis ("AxialBillboarding" with "AlignedAxis"), and whose look can fade: a timed value from 0 to
// 1 drives the material parameters "AlphaScale" ("FadeAlpha") and "ColorScale" ("FadeColor") and
// the meshes' tint. With "CheckCollision" the fade is raised back toward 1 at most once every 6
// driver frames; what lowers it (the level's collision handling) lies outside the billboard.
//
// It answers "deco" as its template name, so code that looks for decorations takes billboards too;
// it is never batch-linked and always stays in the level's update list. Without any model it
// neither fades nor turns; an axial billboard without an axis leaves its nodes unrotated.
#include <cstdint>
#include <vector>

#include "Entities/Deco.h"
#include "core/SmoothedValue.h"

class Billboard : public Deco {
  DECLARE_TYPE_IDENTITY(Billboard, "Billboard", Deco)
 public:
  static constexpr std::uint32_t kFadeResetFrames = 6;
  static const kiv::String kTemplateName;  // "deco"

  // A material parameter the fade drives: the model material, the pass and the parameter's index.
  struct MaterialBinding {
    std::uint32_t material = 0;
    std::uint32_t pass = 0;
    std::int32_t parameter = -1;
  };

  // A decoration, settled at full fade level with a fade time of 100 ms.
  explicit Billboard(const EntityTemplate& entityTemplate);

  const kiv::String& GetTemplateName() const override { return kTemplateName; }
  // The decoration's record, then "AxialBillboarding", "AlignedAxis" (axial only; normalised) and,
  // when present, "CheckCollision", "FadeAlpha", "FadeColor" and "FadeTime"; the fade takes the
  // fade time as its duration and, with 0, stops at its target.
  void SyncTransformFromNode() override;
  // The decoration's creation; then the fade's parameter bindings are collected once.
  void OnCreated() override;
  // Advances the fade linearly by the frame time (no model animation).
  void Update() override;
  using Deco::Update;
  bool IsRenderable() const override { return true; }
  // The decoration's render; then, unless the model was culled this frame: the fade reset, the fade
  // applied while it runs, and the billboard nodes turned while the fade is above 0.
  void Render() override;

  std::uint8_t axial = 0;
  float alignedAxis[3] = {0, 0, 0};
  float axisAlignment[4] = {0, 0, 0, 1};  // the shortest rotation from world up to the axis
  std::uint8_t fadeAlpha = 0;
  std::uint8_t fadeColor = 0;
  std::uint8_t checkCollision = 0;
  std::uint32_t fadeTime = 100;  // ms
  SmoothedValue fade{1.0f, 100};
  std::uint32_t fadeResetFrame = 0;
  std::vector<MaterialBinding> alphaScaleBindings;
  std::vector<MaterialBinding> colorScaleBindings;

 private:
  void ApplyFade();
  void TurnNodes();
};
