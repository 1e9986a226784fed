#pragma once
// What every drawable hands to the driver with its geometry: a bound render technique plus the
// per-pass values, texture slots and render-state copies the technique leaves to the material.
//
// A material is a value type: copies are deep except for the shared technique and textures. It
// carries a cached hash of its whole state and one per pass, 0 meaning stale; every mutation
// offered here sets them back to 0 and the driver recomputes them when it needs them.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/KivString.h"
#include "video/Driver/ShaderParameter.h"
#include "video/technique/RenderState.h"
#include "core/SmallVector.h"

namespace kiv::video {

class RenderTechnique;
class Texture;

struct TextureSlot {
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Texture> alphaTexture;
  std::optional<std::array<float, 16>> matrix;  // texture-coordinate matrix, when set
  std::uint8_t hasMatrix = 0;
  std::uint8_t anisotropy = 0;
  std::uint8_t maxMipLevel = 255;
  std::uint8_t wrapS = 0, wrapT = 0;
  std::uint8_t filter = 1;
  std::uint8_t mipmaps = 1;

  // Sets the matrix flag; the matrix is created as the identity the first time.
  void SetHasMatrix(bool on);
  // Compares sampler settings, texture pointers and matrices (elements within the relative float
  // epsilon; a matrix on one side only differs).
  bool SameAs(const TextureSlot& other) const;
};

struct MaterialPass {
  std::uint64_t stateHash = 0;  // 0 = stale
  std::uint32_t passBit = 1;
  RenderState renderState;
  std::uint16_t valueOffset = 0;
  std::uint16_t firstTextureSlot = 0;
  std::uint16_t textureSlotCount = 0;
};

class Material {
 public:
  static constexpr const char* kPrimitiveTechnique = "_primitive";

  // Binds the named technique from the process-wide technique cache (none when the file does
  // not exist: the material then has no passes, values or slots).
  void SetTechnique(const String& name);
  // Binds a loaded technique (null allowed): pass records, default values, texture slots (the
  // first ones keep their textures), masks; every hash becomes stale.
  void SetTechniqueObject(const std::shared_ptr<RenderTechnique>& technique);
  // Gives the first pass's first texture slot the engine's white texture, so that untextured
  // drawing samples white and vertex colours come out as given (nothing without such a slot).
  void SampleWhiteWhenUntextured();

  // Index of a uniform of the pass's material table that the pass's program registered, else -1.
  std::int32_t FindParameter(std::uint32_t pass, const String& name) const;
  // A view of the uniform's current value inside `values` (own storage when there are none).
  ShaderParameter GetParameter(std::uint32_t pass, std::int32_t index);
  // Writes a value clamped by the uniform's bounds; a bad pass or uniform index (such as -1 from
  // a failed FindParameter) is ignored. No more than the uniform's own bytes are written.
  void SetParameter(std::uint32_t pass, std::int32_t index, const ShaderParameter& value);
  bool SetParameterByName(std::uint32_t pass, const String& name, const ShaderParameter& value);
  // The slot of a registered material sampler of a pass, or null.
  TextureSlot* FindTextureSlot(std::uint32_t pass, const String& sampler);
  // As FindTextureSlot, for writing: marks every hash stale.
  TextureSlot* GetTextureSlot(std::uint32_t pass, const String& sampler);

  // Drops the technique and the textures (slots and value bytes stay) and marks every hash stale.
  void Reset();
  void MarkStale();
  std::uint32_t PassCount() const { return static_cast<std::uint32_t>(passes.size()); }
  bool HasTechnique() const { return technique != nullptr; }

  bool Equals(const Material& other) const;
  // Compares only what pass `pass` draws with (the driver merges consecutive jobs with it).
  bool MatchesPass(const Material& other, std::uint32_t pass) const;
  static bool MatchesPass(const Material& a, const Material& b, std::uint32_t pass) { return a.MatchesPass(b, pass); }
  static bool PassStateEquals(const MaterialPass& a, const MaterialPass& b);

  std::uint32_t color = 0xFFFFFFFFu;  // 0xAARRGGBB
  std::int32_t variantKey = -1;
  std::int32_t renderOrder = 0;
  std::shared_ptr<RenderTechnique> technique;
  SmallVector<std::uint8_t, 64> values;
  SmallVector<TextureSlot, 2> textureSlots;
  SmallVector<MaterialPass, 1> passes;
  std::uint32_t attributeMask = 0;
  std::uint32_t passMask = 0;
  std::uint64_t stateHash = 0;     // 0 = stale
  std::int32_t effectTarget = -1;  // render target index of an effect pass, negative = effect buffer
  std::uint8_t pingPong = 0;       // an effect pass flips the effect buffer

 private:
  bool SlotsEqual(const Material& other, std::uint32_t first, std::uint32_t otherFirst, std::uint32_t count) const;
  std::uint8_t* ValueAddress(std::uint32_t pass, std::int32_t index);
};

}  // namespace kiv::video
