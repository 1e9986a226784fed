/*
 * Lays a technique's per-pass data out in a material, gives access to it and compares materials.
 * SetTechniqueObject builds three flat arrays: one record per pass, the uniform bytes of the
 * passes back to back, and their texture slots back to back. Each record holds the start of its
 * share, and lookups add a table index or offset from the technique to it, so the arrays fit just
 * the technique they were built from. Comparisons use the cached hashes to reject early, and only
 * when both sides are nonzero.
 */
#include "video/technique/Material.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Matrix4.h"
#include "core/FloatCompare.h"
#include "video/technique/RenderTechnique.h"
#include "video/technique/ParameterValues.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

namespace kiv::video {

namespace {

// The pass's material table, or null when the technique has no such pass.
const ParameterTable* MaterialTable(const RenderTechnique* technique, std::uint32_t pass) {
  // A null entry in the pass list is treated like a pass that does not exist.
  if (!technique || pass >= technique->passes.size() || !technique->passes[pass]) return nullptr;
  return &technique->passes[pass]->materialTable;
}

// Uniforms count as registered with the pass's program when their flag bit 0 is set.
constexpr std::uint8_t kRegisteredUniform = 0x01;

}  // namespace

void TextureSlot::SetHasMatrix(bool on) {
  hasMatrix = on ? 1 : 0;
  // Switching the flag off leaves the matrix stored, so switching it on again brings back the
  // earlier values instead of the identity.
  if (on && !matrix) matrix = kIdentityMatrix;
}

bool TextureSlot::SameAs(const TextureSlot& o) const {
  if (wrapS != o.wrapS || wrapT != o.wrapT || anisotropy != o.anisotropy || maxMipLevel != o.maxMipLevel ||
      filter != o.filter || mipmaps != o.mipmaps || texture != o.texture || alphaTexture != o.alphaTexture) {
    return false;
  }
  // From here on either both sides have a matrix or neither has, so testing one side is enough
  // before both are dereferenced.
  if (matrix.has_value() != o.matrix.has_value()) return false;
  if (!matrix) return true;
  for (int i = 0; i < 16; ++i) {
    if (!NearlyEqual((*matrix)[i], (*o.matrix)[i])) return false;
  }
  return true;
}

void Material::SetTechnique(const String& name) {
  SetTechniqueObject(TechniqueCache::Instance().Load(name, String(), String()));
}

void Material::SampleWhiteWhenUntextured() {
  // A technique has to be bound first, because the slot's position is read from the first pass's
  // record.
  if (PassCount() == 0 || passes[0].textureSlotCount == 0) return;
  textureSlots[passes[0].firstTextureSlot].texture =
      TextureLoader::Instance().GetTexture(String(TextureLoader::kWhiteTexture));
}

void Material::MarkStale() {
  stateHash = 0;
  for (MaterialPass& pass : passes) pass.stateHash = 0;
}

// Walks the passes twice: the first walk sums the sizes so that each array is resized once, the
// second fills them in. A null technique leaves the three arrays empty and both masks 0.
void Material::SetTechniqueObject(const std::shared_ptr<RenderTechnique>& bound) {
  MarkStale();
  technique = bound;
  attributeMask = 0;
  passMask = 0;
  const std::size_t passCount = bound ? bound->passes.size() : 0;
  passes.resize(passCount);
  std::size_t valueBytes = 0, slotCount = 0;
  for (std::size_t p = 0; p < passCount; ++p) {
    const RenderPass* pass = bound->passes[p].get();
    // The fill loop below skips null passes in the same way; if the two walks disagreed, the
    // offsets would no longer match the sizes computed here.
    if (!pass) continue;
    valueBytes += static_cast<std::size_t>(std::max(pass->materialTable.totalSize, 0));
    slotCount += pass->materialTable.samplers.size();
  }
  values.resize(passCount ? valueBytes : 0);
  // Slots are kept by position, not by sampler name: going from three slots to two, slots 0 and 1
  // keep their textures whatever samplers they now serve.
  const std::size_t keptSlots = std::min(textureSlots.size(), slotCount);
  textureSlots.resize(slotCount);
  for (std::size_t s = keptSlots; s < slotCount; ++s) textureSlots[s].filter = TextureLoader::Instance().defaultFilter;

  std::size_t offset = 0, slot = 0;
  for (std::size_t p = 0; p < passCount; ++p) {
    MaterialPass& record = passes[p];
    // resize keeps earlier records, so each one is first put back to its defaults; a null pass
    // then ends up with no slots.
    record = MaterialPass();
    const RenderPass* pass = bound->passes[p].get();
    if (!pass) continue;
    const ParameterTable& table = pass->materialTable;
    record.valueOffset = static_cast<std::uint16_t>(offset);
    for (std::size_t u = 0; u < table.uniforms.size(); ++u) {
      const ShaderParameter& value = table.uniforms[u];
      const std::size_t at = offset + static_cast<std::size_t>(table.uniformOffsets[u]);
      // Copies the smaller of the default's size and the room in the table: a 16-byte default for
      // a 12-byte uniform copies 12 bytes and leaves the next uniform alone.
      const std::size_t bytes =
          std::min<std::size_t>(value.ByteSize(), static_cast<std::size_t>(table.uniformSizes[u]));
      if (value.value && at + bytes <= values.size()) std::memcpy(values.data() + at, value.value, bytes);
    }
    // Advances by the table's total size, not by the bytes copied, so padding is included. With a
    // first pass of 48 bytes, the second starts at 48; MatchesPass compares exactly this range.
    offset += static_cast<std::size_t>(std::max(table.totalSize, 0));
    record.firstTextureSlot = static_cast<std::uint16_t>(slot);
    record.textureSlotCount = static_cast<std::uint16_t>(table.samplers.size());
    for (std::size_t k = 0; k < table.samplers.size(); ++k) {
      const SamplerDesc& desc = table.samplers[k];
      TextureSlot& target = textureSlots[slot + k];
      // Just these four settings come from the sampler description; a kept slot's textures, matrix
      // and mip settings carry over.
      target.wrapS = desc.wrapS;
      target.wrapT = desc.wrapT;
      target.filter = desc.filter;
      target.anisotropy = static_cast<std::uint8_t>(desc.anisotropy & 0xFF);
    }
    slot += table.samplers.size();
    // The tag wraps at 32 to keep the shift defined, so tags 1 and 33 share the bit 0x2.
    record.passBit = 1u << (static_cast<std::uint32_t>(pass->tag) & 31u);
    passMask |= record.passBit;
    // A copy, so changing this material's state does not affect the technique or other materials
    // bound to it.
    record.renderState = pass->renderState;
    for (const ParameterTable* t : {&pass->materialTable, &pass->driverTable}) {
      for (const AttributeDesc& attribute : t->attributes) {
        // The range test keeps the shift within the 32-bit mask; attributes with a code outside 0
        // to 31 add no bit.
        if (attribute.registered && attribute.streamCode >= 0 && attribute.streamCode < 32) {
          attributeMask |= 1u << attribute.streamCode;
        }
      }
    }
  }
}

std::int32_t Material::FindParameter(std::uint32_t pass, const String& name) const {
  if (pass >= passes.size()) return -1;
  const ParameterTable* table = MaterialTable(technique.get(), pass);
  if (!table) return -1;
  const std::int32_t index = table->FindUniform(name);
  if (index < 0) return -1;
  if (!(table->uniforms[static_cast<std::size_t>(index)].flags & kRegisteredUniform)) return -1;
  return index;
}

// Adds the pass's start to the uniform's offset: a pass at 48 with a uniform at 16 gives byte 64.
// Null means a bad pass or index, or a uniform that does not fit entirely in the stored bytes.
std::uint8_t* Material::ValueAddress(std::uint32_t pass, std::int32_t index) {
  const ParameterTable* table = MaterialTable(technique.get(), pass);
  if (!table || pass >= passes.size() || index < 0 || static_cast<std::size_t>(index) >= table->uniforms.size()) {
    return nullptr;
  }
  const std::size_t at = passes[pass].valueOffset + static_cast<std::size_t>(table->uniformOffsets[index]);
  const std::size_t bytes = static_cast<std::size_t>(table->uniformSizes[index]);
  if (at + bytes > values.size()) return nullptr;
  return values.data() + at;
}

// The view points into the material's own bytes, so it must not be used after a technique is bound
// again, which may move them. This call leaves the hashes alone; SetParameter is the way to write
// and mark them stale. A bad index returns a default-constructed parameter.
ShaderParameter Material::GetParameter(std::uint32_t pass, std::int32_t index) {
  // One named result on every path, so the view is returned as built (not copied into storage).
  ShaderParameter view;
  const ParameterTable* table = MaterialTable(technique.get(), pass);
  if (!table || index < 0 || static_cast<std::size_t>(index) >= table->uniforms.size()) return view;
  const ShaderParameter& record = table->uniforms[static_cast<std::size_t>(index)];
  if (std::uint8_t* address = ValueAddress(pass, index)) {
    view.type = record.type;
    view.count = record.count;
    view.View(address);
  } else {
    // No packed values to point into: the record gets storage of its own.
    view = ShaderParameter(record.type, record.count);
  }
  return view;
}

void Material::SetParameter(std::uint32_t pass, std::int32_t index, const ShaderParameter& value) {
  if (!technique) return;
  // An index of -1 (FindParameter found nothing) or one outside the table writes nothing.
  std::uint8_t* address = ValueAddress(pass, index);
  if (!address) return;
  // A non-null address already proves that the table exists and the index lies inside it, so
  // neither is checked again.
  const ParameterTable& table = *MaterialTable(technique.get(), pass);
  const ShaderParameter& record = table.uniforms[static_cast<std::size_t>(index)];
  ShaderParameter view;
  view.type = record.type;
  view.count = record.count;
  view.View(address);
  // The view never writes more than the uniform's own bytes, whatever the value's type or count.
  AssignClamped(view, value, table.minimums[static_cast<std::size_t>(index)],
                table.maximums[static_cast<std::size_t>(index)]);
  MarkStale();
}

// The result tells whether the name was found among the registered uniforms, not whether the value
// changed or was clamped.
bool Material::SetParameterByName(std::uint32_t pass, const String& name, const ShaderParameter& value) {
  const std::int32_t index = FindParameter(pass, name);
  if (index < 0) return false;
  SetParameter(pass, index, value);
  return true;
}

TextureSlot* Material::FindTextureSlot(std::uint32_t pass, const String& sampler) {
  if (pass >= passes.size()) return nullptr;
  const ParameterTable* table = MaterialTable(technique.get(), pass);
  if (!table) return nullptr;
  const std::int32_t index = table->FindSampler(sampler);
  if (index < 0 || !table->samplers[static_cast<std::size_t>(index)].registered) return nullptr;
  // Slots follow the order of the table's samplers: a pass starting at slot 2 finds its sampler 1
  // in slot 3. The pointer returned is good until the slots are resized by another bind.
  const std::size_t slot = passes[pass].firstTextureSlot + static_cast<std::size_t>(index);
  return slot < textureSlots.size() ? &textureSlots[slot] : nullptr;
}

TextureSlot* Material::GetTextureSlot(std::uint32_t pass, const String& sampler) {
  TextureSlot* slot = FindTextureSlot(pass, sampler);
  // The hashes are cleared before the caller writes. Code that keeps the pointer and writes after
  // they have been recomputed must call MarkStale itself.
  if (slot) MarkStale();
  return slot;
}

// The pass records stay as well, so PassCount still reports the old number while HasTechnique is
// false; lookups then fail because there is no table. The colour and effect settings are
// untouched.
void Material::Reset() {
  variantKey = -1;
  renderOrder = 0;
  technique.reset();
  for (TextureSlot& slot : textureSlots) {
    slot.texture.reset();
    slot.alphaTexture.reset();
  }
  attributeMask = 0;
  passMask = 0;
  MarkStale();
}

bool Material::PassStateEquals(const MaterialPass& a, const MaterialPass& b) {
  // Different hashes settle the matter, but equal ones prove nothing, so the fields are still
  // compared.
  if (a.stateHash && b.stateHash && a.stateHash != b.stateHash) return false;
  if (a.passBit != b.passBit || a.valueOffset != b.valueOffset || a.firstTextureSlot != b.firstTextureSlot ||
      a.textureSlotCount != b.textureSlotCount) {
    return false;
  }
  const RenderState& x = a.renderState;
  const RenderState& y = b.renderState;
  // Every field but the blend constant colour.
  return x.flags == y.flags && x.cullFace == y.cullFace && x.winding == y.winding && x.depthFunc == y.depthFunc &&
         x.stencilFunc == y.stencilFunc && x.colorMask == y.colorMask && x.frontPass == y.frontPass &&
         x.frontStencilFail == y.frontStencilFail && x.frontDepthFail == y.frontDepthFail && x.backPass == y.backPass &&
         x.backStencilFail == y.backStencilFail && x.backDepthFail == y.backDepthFail && x.srcColor == y.srcColor &&
         x.srcAlpha == y.srcAlpha && x.dstColor == y.dstColor && x.dstAlpha == y.dstAlpha &&
         x.blendEquation == y.blendEquation && x.stencilRef == y.stencilRef && x.stencilMask == y.stencilMask &&
         x.polygonOffsetFactor == y.polygonOffsetFactor && x.polygonOffsetUnits == y.polygonOffsetUnits &&
         x.lineWidth == y.lineWidth;
}

bool Material::SlotsEqual(const Material& other, std::uint32_t first, std::uint32_t otherFirst,
                          std::uint32_t count) const {
  // Both ranges are checked before any slot is read; one that runs past its array counts as a
  // difference.
  if (first + count > textureSlots.size() || otherFirst + count > other.textureSlots.size()) return false;
  for (std::uint32_t k = 0; k < count; ++k) {
    if (!textureSlots[first + k].SameAs(other.textureSlots[otherFirst + k])) return false;
  }
  return true;
}

bool Material::Equals(const Material& o) const {
  if (stateHash && o.stateHash && stateHash != o.stateHash) return false;
  // The colour is drawn with ("material.color"): materials of other colours never merge.
  if (technique != o.technique || passes.size() != o.passes.size() || variantKey != o.variantKey ||
      renderOrder != o.renderOrder || passMask != o.passMask || color != o.color) {
    return false;
  }
  // The textures first: materials that differ, differ there most often (a text material and the
  // same with its glyph page bound), and the slots cost less to compare than the pass states.
  if (textureSlots.size() != o.textureSlots.size() ||
      !SlotsEqual(o, 0, 0, static_cast<std::uint32_t>(textureSlots.size()))) {
    return false;
  }
  for (std::size_t p = 0; p < passes.size(); ++p) {
    if (!PassStateEquals(passes[p], o.passes[p])) return false;
  }
  // Uniform values must agree byte for byte, unlike texture matrices, which are compared with a
  // tolerance.
  return values == o.values;
}

bool Material::MatchesPass(const Material& o, std::uint32_t pass) const {
  if (technique != o.technique || pass >= passes.size() || pass >= o.passes.size()) return false;
  const MaterialPass& a = passes[pass];
  const MaterialPass& b = o.passes[pass];
  if (a.stateHash && b.stateHash && a.stateHash != b.stateHash) return false;
  if (variantKey != o.variantKey || renderOrder != o.renderOrder || passMask != o.passMask || color != o.color) {
    return false;
  }
  if (!PassStateEquals(a, b)) return false;
  const ParameterTable* table = MaterialTable(technique.get(), pass);
  // Limits the comparison to this pass's bytes: if pass 0 fills bytes 0 to 47, a difference at
  // byte 50 does not stop two materials from matching for pass 0.
  const std::size_t bytes = table ? static_cast<std::size_t>(std::max(table->totalSize, 0)) : 0;
  if (a.valueOffset + bytes > values.size() || b.valueOffset + bytes > o.values.size()) return false;
  // The size is tested first so that memcmp is not called for a pass without uniforms, whose
  // storage may be empty.
  if (bytes && std::memcmp(values.data() + a.valueOffset, o.values.data() + b.valueOffset, bytes) != 0) return false;
  return SlotsEqual(o, a.firstTextureSlot, b.firstTextureSlot, a.textureSlotCount);
}

}  // namespace kiv::video
