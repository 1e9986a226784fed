/*
 * Turns a scene record into a render material and puts that material on models. Apply builds once:
 * it sets the technique, writes each pass record's shader values and render state, then loads the
 * pass's texture definitions and keeps their names and channels. ApplyToModel picks the meshes and
 * hands each to ApplyToMesh, which calls Apply itself, so no caller has to build first. Slots the
 * record leaves without a texture are looked up among the model's own textures, by the kept
 * channel or by slot position. The static pass functions need a material whose technique is
 * already set, because they write into its existing passes and slots.
 */
#include "Entities/MaterialEntity.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "GameLevel/LevelFrameState.h"
#include "mirel/Project.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "video/Driver/Driver.h"
#include "video/texture/TextureLoader.h"

namespace {

using kiv::video::Material;
using kiv::video::RenderState;

// Both texts are copied and lowered byte by byte, so only the copies change. The cast to unsigned
// char is needed because tolower is undefined for negative char values.
bool ContainsIgnoringCase(const kiv::String& text, const char* part) {
  if (text.IsNull()) return false;
  std::string haystack = text.CStr();
  std::string needle = part;
  for (char& c : haystack) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : needle) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return haystack.find(needle) != std::string::npos;
}

// The entities of a path list; stops at the first empty or unresolved reference (null then).
DataEntity* PassRecord(const EntityParam& passes, std::uint32_t i) {
  // A null result makes Apply give up its build, so one reference that does not resolve keeps the
  // entity unbuilt.
  const mirel::Path* path = passes.GetPathAt(i);
  if (!path || path->components.Empty()) return nullptr;
  mirel::Project* project = mirel::Project::Instance();
  return project ? project->FindEntity(*path) : nullptr;
}

// Blending keywords: source colour and alpha, destination colour and alpha.
struct Blending {
  // The factor pair goes to colour and alpha alike: "Transparent" gives source 6 and destination 7
  // for both.
  const char* keyword;
  std::uint8_t src, dst;
};
constexpr Blending kBlendings[] = {
    {"Additive", 1, 1}, {"Transparent", 6, 7},  {"Multiply", 0, 2},
    {"Screen", 1, 3},   {"Substractive", 0, 3}, {"ColorBurn", 4, 1},
};

// Copies the named values of one record parameter into shader parameters of the pass. The type and
// the number of floats must agree, since the floats are written straight into the typed value:
// kParamVec3 goes with 3. Names the technique does not have are passed over, so a record may hold
// more values than its shader uses.
void SetValues(const DataEntity& pass, Material& material, std::uint32_t passIndex, const char* key, std::uint8_t type,
               std::uint32_t floats) {
  const std::shared_ptr<EntityParam> param = pass.FindParam(kiv::String(key));
  if (!param || !param->HasValueNames()) return;
  // Entries named "u" or without a name carry no shader value.
  static const kiv::String kSkipped("u");
  for (std::uint32_t i = 0; i < param->GetCount(); ++i) {
    const kiv::String& name = param->GetValueName(i);
    if (name.IsNull() || name == kSkipped) continue;
    const std::int32_t index = material.FindParameter(passIndex, name);
    if (index < 0) continue;
    kiv::video::ShaderParameter value(type, 1);
    float* out = value.As<float>();
    // Single floats are stored as plain numbers, vectors as a float group; an entry without a
    // group is skipped and keeps the technique's value.
    if (floats == 1) {
      out[0] = param->GetFloatAt(i);
    } else if (const FloatGroup* group = param->GetFloatsAt(i)) {
      for (std::uint32_t k = 0; k < floats; ++k) out[k] = group->v[k];
    } else {
      continue;
    }
    material.SetParameter(passIndex, index, value);
  }
}

// Scans the parameters in order and takes the first of that name that holds a value. When there is
// none, out keeps what the caller put in, so callers set their default beforehand.
bool GetBoolQuietly(const DataEntity& record, const char* key, bool& out) {
  const kiv::String name(key);
  for (std::uint32_t i = 0; i < record.ParamCount(); ++i) {
    const std::shared_ptr<const EntityParam> param = record.ParamAt(i);
    if (param && param->GetName() == name && param->GetCount() > 0) {
      out = param->GetBoolAt(0);
      return true;
    }
  }
  return false;
}

// The first parameter of that name decides, even when it has neither text nor an enum value (null
// then). The result points into the parameter and is not a copy, so it must not be kept beyond the
// record.
const kiv::String* TextQuietly(const DataEntity& record, const char* key) {
  const kiv::String name(key);
  for (std::uint32_t i = 0; i < record.ParamCount(); ++i) {
    const std::shared_ptr<const EntityParam> param = record.ParamAt(i);
    if (!param || !(param->GetName() == name)) continue;
    if (const kiv::String* text = param->GetTextAt(0)) return text;
    if (const EnumValue* value = param->GetEnumAt(0)) return &value->name;
    return nullptr;
  }
  return nullptr;
}

// A texture into a slot, with its "__alpha" companion when the driver keeps alpha apart.
void LoadInto(kiv::video::TextureSlot& slot, const kiv::String& name) {
  kiv::video::TextureLoader& loader = kiv::video::TextureLoader::Instance();
  slot.texture = loader.GetTexture(name);
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (driver && driver->GetSeparateAlphaTextures()) {
    // The suffix goes after the whole name, extension included: "wood.tga" looks for
    // "wood.tga__alpha". Without such a texture the slot's alpha texture is left as it is.
    const kiv::String alpha = kiv::String::Format("%s__alpha", name.CStr());
    if (loader.Exists(alpha)) slot.alphaTexture = loader.GetTexture(alpha);
  }
}

}  // namespace

const kiv::String MaterialEntity::kRecordType("material");

// The position in this table is the channel number, and ApplyToMesh uses that number as the index
// into a mesh's texture list, so the order must match the order of those lists. A channel of 12 or
// more gives the default string.
const kiv::String& MaterialEntity::ChannelName(std::uint32_t channel) {
  static const std::array<kiv::String, kChannelCount> names = {
      kiv::String("<Diffuse>"),     kiv::String("<Ambient>"),     kiv::String("<Bump>"),
      kiv::String("<SpecularCol>"), kiv::String("<SpecularLvl>"), kiv::String("<Glossiness>"),
      kiv::String("<SelfIllum>"),   kiv::String("<Opacity>"),     kiv::String("<FilterCol>"),
      kiv::String("<Reflection>"),  kiv::String("<Refraction>"),  kiv::String("<Displacement>")};
  static const kiv::String none;
  return channel < kChannelCount ? names[channel] : none;
}

// The whole name with its angle brackets has to match: "<Bump>" gives 2, "Bump" gives -1.
std::int32_t MaterialEntity::ChannelOf(const kiv::String& name) {
  if (name.IsNull()) return -1;
  for (std::uint32_t c = 0; c < kChannelCount; ++c) {
    if (name == ChannelName(c)) return static_cast<std::int32_t>(c);
  }
  return -1;
}

// Placeholders count here because they name no file; ApplyToMesh later puts the model's texture in
// their place.
bool MaterialEntity::IsNeverLoaded(const kiv::String& name) {
  static const kiv::String kNone("- None -"), kUnused("u");
  return name == kNone || name == kUnused || ChannelOf(name) >= 0;
}

void MaterialEntity::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  kiv::String shader;
  GetString(kiv::String("Shader"), &shader);
}

bool MaterialEntity::SaveState(kiv::IWritableStream&) { return false; }

bool RenderPassRecord::SaveState(kiv::IWritableStream&) { return false; }

// built is set only where the build ends, so a missing "Shader" or an unresolved pass record
// returns with it still 0 and the next call starts again from SetTechnique. Passes handled before
// such a return already have their new values.
void MaterialEntity::Apply() {
  if (built) return;
  kiv::String shader;
  if (!GetString(kiv::String("Shader"), &shader)) return;
  // With post effects off, a "postfx_" shader gets the placeholder technique and counts as built.
  // Turning the toggle on later does not rebuild this entity.
  if (!LevelFrameState::Instance().toggles.postFX && ContainsIgnoringCase(shader, "postfx_")) {
    static const kiv::String kPlaceholder("_fx_placeholder.xml");
    material.SetTechnique(kPlaceholder);
    built = 1;
    return;
  }
  material.SetTechnique(shader);
  const std::shared_ptr<EntityParam> passes = FindParam(kiv::String("Passes"));
  const std::uint32_t count = passes ? passes->GetCount() : 0;
  // The record and the technique may differ in their number of passes; only those both have are
  // set.
  for (std::uint32_t i = 0; i < count && i < material.PassCount(); ++i) {
    DataEntity* record = PassRecord(*passes, i);
    if (!record) return;
    ApplyPassParameters(*record, material, i);
  }
  std::int32_t layer = 0;
  if (const std::shared_ptr<EntityParam> drawLayer = FindParam(kiv::String("DrawLayer"));
      drawLayer && drawLayer->GetCount() > 0) {
    layer = drawLayer->GetIntAt(0);
  }
  material.renderOrder = layer;
  material.MarkStale();
  // Both lists are sized by the record's passes, not the technique's. Entries beyond the
  // technique's passes stay empty, and a technique with more passes has no entry for them, so
  // readers check the sizes.
  textureNames.assign(count, {});
  textureChannels.assign(count, {});
  for (std::uint32_t j = 0; j < count && j < material.PassCount(); ++j) {
    DataEntity* record = PassRecord(*passes, j);
    if (!record) return;
    ApplyTextureDefs(*record, material, textureNames[j], j);
    // Keeps the channels parallel to the names: index j, then slot, with -1 for a name that is no
    // placeholder.
    for (const kiv::String& name : textureNames[j]) textureChannels[j].push_back(ChannelOf(name));
  }
  built = 1;
}

// Writes a pass's shader values, then its render state. The order of the state steps matters:
// blending switches depth writing off, and "OverrideDepth" comes later so that it can switch it on
// again. A "Transparent" pass with "OverrideDepth" and "DepthWrite" both true therefore ends up
// blending and writing depth.
void MaterialEntity::ApplyPassParameters(const DataEntity& pass, Material& material, std::uint32_t passIndex) {
  if (passIndex >= material.PassCount()) return;
  SetValues(pass, material, passIndex, "Values", kiv::video::kParamFloat, 1);
  SetValues(pass, material, passIndex, "Vec2Values", kiv::video::kParamVec2, 2);
  SetValues(pass, material, passIndex, "Vec3Values", kiv::video::kParamVec3, 3);
  SetValues(pass, material, passIndex, "Vec4Values", kiv::video::kParamVec4, 4);

  RenderState& state = material.passes[passIndex].renderState;
  const Blending* blending = nullptr;
  if (const kiv::String* keyword = TextQuietly(pass, "Blending")) {
    for (const Blending& b : kBlendings) {
      // The keyword is compared whole; an unknown one leaves blending null and is treated like a
      // missing one.
      if (*keyword == kiv::String(b.keyword)) blending = &b;
    }
  }
  if (blending) {
    state.srcColor = state.srcAlpha = blending->src;
    state.dstColor = state.dstAlpha = blending->dst;
    state.flags = static_cast<std::uint8_t>((state.flags | RenderState::kBlend) & ~RenderState::kDepthWrite);
  } else {
    // The factors are reset as well as the flag, so none set by the technique remain. Depth
    // writing is not touched on this branch.
    state.srcColor = state.srcAlpha = 1;
    state.dstColor = state.dstAlpha = 0;
    state.flags = static_cast<std::uint8_t>(state.flags & ~RenderState::kBlend);
  }
  state.blendEquation = 0;
  std::fill(std::begin(state.blendColor), std::end(state.blendColor), 0.0f);

  bool doubleFace = false;
  GetBoolQuietly(pass, "DoubleFace", doubleFace);
  state.flags =
      static_cast<std::uint8_t>(doubleFace ? state.flags & ~RenderState::kCull : state.flags | RenderState::kCull);

  bool overrideDepth = false;
  if (GetBoolQuietly(pass, "OverrideDepth", overrideDepth) && overrideDepth) {
    // Under the override a missing "DepthTest" or "DepthWrite" reads as false and switches that
    // state off, whatever the technique had.
    bool test = false, write = false, onlyDepth = false;
    GetBoolQuietly(pass, "DepthTest", test);
    GetBoolQuietly(pass, "DepthWrite", write);
    state.flags = static_cast<std::uint8_t>(test ? state.flags | RenderState::kDepthTest
                                                 : state.flags & ~RenderState::kDepthTest);
    state.flags = static_cast<std::uint8_t>(write ? state.flags | RenderState::kDepthWrite
                                                  : state.flags & ~RenderState::kDepthWrite);
    // "OnlyDepthWrite" is looked at only under the override; without it the colour mask stays as
    // it was.
    if (GetBoolQuietly(pass, "OnlyDepthWrite", onlyDepth) && onlyDepth) state.colorMask = 0;
  }
  material.passes[passIndex].stateHash = 0;
}

// Definition i belongs to slot i of the pass. A name is stored for each definition handled, even
// an empty one, so that names[i] keeps matching slot i; skipping one would shift the channels
// ApplyToMesh reads.
void MaterialEntity::ApplyTextureDefs(const DataEntity& pass, Material& material, std::vector<kiv::String>& names,
                                      std::uint32_t passIndex) {
  names.clear();
  if (passIndex >= material.PassCount()) return;
  const std::shared_ptr<EntityParam> defs = pass.FindParam(kiv::String("TextureDefs"));
  if (!defs) return;
  const kiv::video::MaterialPass& materialPass = material.passes[passIndex];
  // Definitions beyond the pass's slots are ignored, and slots beyond the definitions get no name.
  const std::uint32_t n = std::min<std::uint32_t>(materialPass.textureSlotCount, defs->GetCount());
  const RenderToggles& toggles = LevelFrameState::Instance().toggles;
  mirel::Project* project = mirel::Project::Instance();
  for (std::uint32_t i = 0; i < n; ++i) {
    const mirel::Path* path = defs->GetPathAt(i);
    DataEntity* def = path && project && !path->components.Empty() ? project->FindEntity(*path) : nullptr;
    const kiv::String* text = def ? TextQuietly(*def, "textures") : nullptr;
    const kiv::String name = text ? *text : kiv::String();
    names.push_back(name);
    // The slot stays without a texture from here, which is what lets ApplyToMesh fill it from the
    // model.
    if (name.IsNull() || IsNeverLoaded(name)) continue;
    kiv::String load = name;
    // With normal maps off, any name containing "_nm." loads one shared texture instead. The
    // stored name stays the original, and the mip cut is not applied to the replacement.
    if (!toggles.useNormalMap && ContainsIgnoringCase(name, "_nm.")) {
      load = kiv::String("fake_nm.tga");
    } else if (toggles.textureMipCut > 0) {
      // The parameters are registered under the texture's name before LoadInto asks for it, so
      // that they are in place when it loads.
      kiv::video::TextureLoadParams params;
      params.minSkip = toggles.textureMipCut;
      kiv::video::TextureLoader::Instance().SetLoadParams(name, params);
    }
    const std::uint32_t slotIndex = materialPass.firstTextureSlot + i;
    if (slotIndex >= material.textureSlots.size()) continue;
    kiv::video::TextureSlot& slot = material.textureSlots[slotIndex];
    LoadInto(slot, load);
    static const kiv::String kClamp("Clamp");
    // def cannot be null here, since the name that passed the check above came from it. "Clamp"
    // gives 1, any other text 0, and a missing key leaves the slot's mode alone.
    if (const kiv::String* wrap = TextQuietly(*def, "WrapS")) slot.wrapS = *wrap == kClamp ? 1 : 0;
    if (const kiv::String* wrap = TextQuietly(*def, "WrapT")) slot.wrapT = *wrap == kClamp ? 1 : 0;
  }
  material.MarkStale();
}

void MaterialEntity::ApplyToModel(kiv::scene::Model* model,
                                  const std::vector<std::pair<kiv::String, MaterialEntity*>>& pairs) {
  if (!model || pairs.empty()) return;
  // A single pair ignores its name and covers the whole model, even when a mesh of that name
  // exists.
  if (pairs.size() == 1) {
    ApplyToAllMeshes(model, pairs.front().second);
    return;
  }
  for (const auto& [name, entity] : pairs) {
    if (!model->data) continue;
    for (std::uint32_t mesh = 0; mesh < model->data->materials.size(); ++mesh) {
      if (model->data->materials[mesh].name == name) {
        ApplyToMesh(model, mesh, entity);
        // Only the first mesh of that name gets the material; later ones with the same name keep
        // theirs.
        break;
      }
    }
  }
}

void MaterialEntity::ApplyToMesh(kiv::scene::Model* model, std::uint32_t mesh, MaterialEntity* entity) {
  if (!model || !entity || mesh >= model->materials.size()) return;
  entity->Apply();
  // Raised once per mesh, so a model with 4 meshes moves on by 4 in ApplyToAllMeshes.
  ++model->materialVersion;
  model->materials[mesh] = entity->material;
  const std::vector<kiv::String>* meshTextures =
      model->data && mesh < model->data->materials.size() ? &model->data->materials[mesh].textures : nullptr;
  Material& own = entity->material;
  for (std::uint32_t i = 0; i < own.PassCount(); ++i) {
    const kiv::video::MaterialPass& pass = own.passes[i];
    for (std::uint32_t j = 0; j < pass.textureSlotCount; ++j) {
      const std::uint32_t slotIndex = pass.firstTextureSlot + j;
      if (slotIndex >= own.textureSlots.size() || own.textureSlots[slotIndex].texture) continue;
      // Index into the mesh's texture names. Slot 0 with "<Bump>" takes name 2, while slot 1 with
      // no placeholder takes name 1. An index beyond the mesh's list leaves the slot open.
      std::int32_t index = static_cast<std::int32_t>(j);
      if (i < entity->textureChannels.size() && j < entity->textureChannels[i].size() &&
          entity->textureChannels[i][j] >= 0)
        index = entity->textureChannels[i][j];
      if (!meshTextures || index >= static_cast<std::int32_t>(meshTextures->size())) continue;
      const kiv::String& name = (*meshTextures)[static_cast<std::size_t>(index)];
      if (name.IsNull()) continue;
      LoadInto(own.textureSlots[slotIndex], name);
      own.MarkStale();
    }
  }
}

void MaterialEntity::ApplyToAllMeshes(kiv::scene::Model* model, MaterialEntity* entity) {
  if (!model) return;
  for (std::uint32_t mesh = 0; mesh < model->materials.size(); ++mesh) ApplyToMesh(model, mesh, entity);
}
