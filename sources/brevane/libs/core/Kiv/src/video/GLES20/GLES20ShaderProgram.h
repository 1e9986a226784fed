#pragma once
// The OpenGL ES shader program of one render pass: composes the vertex and fragment sources from
// the pass's shader element, rewrites alpha-texture lookups, injects skeletal skinning and keeps a
// family of compiled variants, one per combination of flavour values and skinning weight count.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/KivString.h"
#include "video/Driver/ShaderParameter.h"
#include "video/GLES20/ShaderVariant.h"
#include "video/technique/ParameterTable.h"

namespace pugi {
class xml_node;
}

namespace kiv::video {

class RenderTechnique;
class RenderPass;
class Material;

// The GPU's uniform, attribute and sampler limits, measured once per process.
struct ShaderLimits {
  static std::int32_t uniforms, attributes, samplers;
  // Stores the device values, the uniform limit clamped to 512, and logs them.
  static void Apply(std::int32_t deviceUniforms, std::int32_t deviceAttributes, std::int32_t deviceSamplers);
  // Reads the device values through the calling lane's context (nothing without one).
  static void Measure();
};

class ShaderFlavorDef {
 public:
  // Variants stored under a key; keys of different combinations can coincide, so each bucket holds
  // every variant of that key and lookups compare the weight count and value indices too.
  using Bucket = std::vector<std::unique_ptr<ShaderVariant>>;

  std::size_t VariantCount() const { return count_; }
  ShaderVariant* Find(std::uint32_t key, std::uint32_t skin, const std::vector<std::uint32_t>& indices) const;
  ShaderVariant* Store(std::uint32_t key, std::unique_ptr<ShaderVariant> variant);
  // Key of a combination: skin + sum of w_k * (v_k + 1), w_0 = 6, w_{k+1} = w_k + c_k + 10.
  std::uint32_t ComputeKey(std::uint32_t skin, const std::vector<std::uint32_t>& indices) const;
  // All variants in ascending key order (the order they were stored within one key).
  std::vector<ShaderVariant*> Variants() const;
  void Clear() {
    variants.clear();
    count_ = 0;
  }

  std::vector<String> varNames;
  std::vector<std::vector<String>> varValueTexts;
  // Per variable, the pass uniform it is bound to: a material uniform index, or for a variable
  // whose uniform is fed by a global parameter, that uniform's index among the driver-supplied
  // ones (its candidates then carry the global's reference); -1 = unbound.
  std::vector<std::int32_t> varParameters;
  std::vector<std::vector<ShaderParameter>> varValues;
  std::vector<std::vector<std::int32_t>> precompiled;
  std::unordered_map<std::uint32_t, Bucket> variants;

 private:
  std::size_t count_ = 0;
};

class GLES20ShaderProgram {
 public:
  static constexpr std::uint32_t kMaxSkinWeights = 4;

  explicit GLES20ShaderProgram(RenderTechnique* technique);
  GLES20ShaderProgram(const GLES20ShaderProgram&) = delete;
  GLES20ShaderProgram& operator=(const GLES20ShaderProgram&) = delete;
  virtual ~GLES20ShaderProgram();

  virtual void SetInterfaces(ParameterTable* driverInterface, ParameterTable* materialInterface);
  // Alpha-texture expansion, then the base variant and the precompiled ones; true when the base
  // variant linked.
  virtual bool Generate();
  virtual void Rebuild();
  // The variant for a weight count and a material's flavour values; never null after Compose.
  // `globals` are the global parameter values (by global index) that global-bound flavour
  // variables are matched against; null matches none of them.
  virtual ShaderVariant* GetVariant(std::uint32_t skin, const Material* material, std::uint32_t pass,
                                    const std::vector<ShaderParameter>* globals);
  virtual bool IsSkinningBuilt(std::uint32_t skin) const { return skin <= kMaxSkinWeights && skinningBuilt_[skin]; }
  virtual void GetSources(std::string& vertex, std::string& fragment, std::uint32_t skin);
  virtual void SetVertexSource(const std::string& text) { vertexSource_ = text; }
  virtual const std::string& GetVertexSource() const { return vertexSource_; }
  virtual void SetFragmentSource(const std::string& text) { fragmentSource_ = text; }
  virtual const std::string& GetFragmentSource() const { return fragmentSource_; }
  // Reads the pass's shader element; true when both stages have text.
  virtual bool Compose(RenderPass* pass, const pugi::xml_node& element);

  ShaderVariant* CreateVariant(std::int32_t boneCapacity, std::uint32_t skin, ShaderFlavorDef& definition,
                               std::uint32_t key, const std::vector<std::uint32_t>& indices);
  void CompileVariant(ShaderFlavorDef& definition, ShaderVariant& variant, std::uint32_t ordinal);
  void InjectSkinning(std::string& source, std::uint32_t skin);

  static std::string FindAttributeType(const std::string& source, const String& name, std::size_t limit);
  static std::vector<std::size_t> FindIdentifier(const std::string& text, std::size_t start, const std::string& token);
  // Start of main's body (just after its '{'), or npos.
  static std::size_t FindMainBody(const std::string& source);
  static const char* SkinningFlavorName(std::uint32_t skin);
  // The prelude of a variant: flavour defines and the skinning define.
  static std::string BuildPrelude(const ShaderFlavorDef& definition, const ShaderVariant& variant,
                                  std::uint32_t ordinal);

  // Declaration helpers for the pass reader (and the driver-supplied skinning inputs).
  static ShaderParameter& AddUniform(ParameterTable& table, const String& name, const ShaderParameter& record);
  static std::int32_t AddInput(ParameterTable& table, const String& name, const AttributeDesc& record);
  void AddPassInputs(ShaderVariant& variant, std::uint32_t interfaceIndex);

  bool IsReady() const { return ready_; }
  ShaderVariant* GetDefaultVariant() const { return defaultVariant_; }
  std::int32_t GetBoneCapacity() const { return boneCapacity_; }
  const std::vector<std::unique_ptr<ShaderFlavorDef>>& Flavors() const { return flavors_; }
  ParameterTable* Interface(std::uint32_t index) const { return interfaces_[index & 1u]; }
  ParameterTable* GetDriverInterface() const { return interfaces_[1]; }
  ParameterTable* GetMaterialInterface() const { return interfaces_[0]; }

 private:
  String TechniqueName() const;
  void ExpandAlphaTextures();
  void EnsureSkinningDeclarations();
  void ComputeBoneCapacity();
  void BindFlavorParameters(ShaderFlavorDef& definition);
  bool MatchFlavor(const ShaderFlavorDef& definition, const Material* material, std::uint32_t pass,
                   const std::vector<ShaderParameter>* globals, std::vector<std::uint32_t>& indices) const;

  RenderTechnique* technique_;
  RenderPass* pass_ = nullptr;
  bool ready_ = false;
  std::string vertexSource_, fragmentSource_;
  bool skinningBuilt_[kMaxSkinWeights + 1] = {false, false, false, false, false};
  ShaderVariant* defaultVariant_ = nullptr;
  ParameterTable* interfaces_[2] = {nullptr, nullptr};
  std::vector<std::unique_ptr<ShaderFlavorDef>> flavors_;
  std::int32_t boneCapacity_ = 0;
};

}  // namespace kiv::video
