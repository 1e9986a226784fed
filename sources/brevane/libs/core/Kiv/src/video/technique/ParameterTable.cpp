/*
 * Appends shader inputs to parallel lists and finds them again by name. Each Add method takes the
 * current list size as the new entry's index, stores it in the name map and pushes onto the lists
 * that share this index, so those lists must grow together. The Find methods answer from the maps
 * alone.
 */
#include "video/technique/ParameterTable.h"

#include "video/texture/TextureLoader.h"

namespace kiv::video {

namespace {
template <class Map>
std::int32_t Find(const Map& map, const String& name) {
  auto found = map.find(name);
  // Indexes start at 0, so -1 cannot be mistaken for an entry.
  return found == map.end() ? -1 : found->second;
}
}  // namespace

std::int32_t ParameterTable::AddUniform(const String& name, const ShaderParameter& value) {
  const auto index = static_cast<std::int32_t>(uniforms.size());
  // A repeated name appends a second entry and moves the map to it; the first stays reachable by
  // index only.
  uniformIndex[name] = index;
  uniformNames.push_back(name);
  uniforms.push_back(value);
  // New bounds are default values, which set no limit until the caller fills them in.
  minimums.resize(uniforms.size());
  maximums.resize(uniforms.size());
  const auto size = static_cast<std::int32_t>(value.ByteSize());
  // The offset is taken before the total grows: sizes 16 and 4 give offsets 0 and 16 and a total
  // of 20.
  uniformOffsets.push_back(totalSize);
  uniformSizes.push_back(size);
  totalSize += size;
  return index;
}

std::int32_t ParameterTable::AddAttribute(const String& name, const AttributeDesc& description) {
  const auto index = static_cast<std::int32_t>(attributes.size());
  attributeIndex[name] = index;
  attributeNames.push_back(name);
  attributes.push_back(description);
  return index;
}

std::int32_t ParameterTable::AddSampler(const String& name, const SamplerDesc& description) {
  const auto index = static_cast<std::int32_t>(samplers.size());
  samplerIndex[name] = index;
  samplerNames.push_back(name);
  samplers.push_back(description);
  boundTextureNames.emplace_back();
  SamplerDesc bound;
  bound.filter = TextureLoader::Instance().defaultFilter;
  bound.uvSet = -1;
  boundStates.push_back(bound);
  return index;
}

std::int32_t ParameterTable::FindUniform(const String& name) const { return Find(uniformIndex, name); }
std::int32_t ParameterTable::FindAttribute(const String& name) const { return Find(attributeIndex, name); }
std::int32_t ParameterTable::FindSampler(const String& name) const { return Find(samplerIndex, name); }

}  // namespace kiv::video
