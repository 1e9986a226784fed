#pragma once
// MaterialParamPlaces: every place of a named material parameter in a model's materials (or in one
// material): the material, the pass and the parameter's index in that pass. The level render
// collects the places of its animated parameters once and writes them every frame.
#include <cstdint>
#include <vector>

#include "core/KivString.h"

namespace kiv::scene {
class Model;
}
namespace kiv::video {
class Material;
}

struct MaterialParamPlace {
  kiv::video::Material* material;
  std::uint32_t pass;
  std::int32_t index;
};

struct MaterialParamPlaces {
  static void Collect(kiv::scene::Model& model, const kiv::String& name, std::vector<MaterialParamPlace>& out);
  static void Collect(kiv::video::Material& material, const kiv::String& name, std::vector<MaterialParamPlace>& out);
};
