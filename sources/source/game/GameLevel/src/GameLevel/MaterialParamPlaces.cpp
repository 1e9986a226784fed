/*
 * Gathers the places of a named parameter over a model's materials and their passes, appending to
 * the caller's list without clearing it.
 */
#include "GameLevel/MaterialParamPlaces.h"

#include "scene/Model.h"
#include "video/technique/Material.h"

void MaterialParamPlaces::Collect(kiv::scene::Model& model, const kiv::String& name,
                                  std::vector<MaterialParamPlace>& out) {
  // Taken by reference because each place stores the material's address; the places hold only
  // while model.materials keeps its elements where they are.
  for (kiv::video::Material& material : model.materials) Collect(material, name, out);
}

void MaterialParamPlaces::Collect(kiv::video::Material& material, const kiv::String& name,
                                  std::vector<MaterialParamPlace>& out) {
  for (std::uint32_t pass = 0; pass < material.PassCount(); ++pass) {
    const std::int32_t index = material.FindParameter(pass, name);
    // A name found in passes 0 and 2 of three adds two places.
    if (index != -1) out.push_back(MaterialParamPlace{&material, pass, index});
  }
}
