#pragma once
// Builds render techniques and materials for driver tests, in code or from a small XML form:
//
//   <technique name="flat">
//     <pass type="0" target="default" tag="0">                 tag: the pass's bit in the pass mask
//       <shader><vshader>...</vshader><fshader>...</fshader><flavor>...</flavor></shader>
//       <input name="a_pos" stream="positions"/>             vertex input (stream name or kind)
//       <uniform name="u_colour" type="vec4" value="1 0 0 1"/> material uniform with its default
//       <uniform name="u_mvp" bind="matrix.worldViewProj"/>   driver-bound uniform (semantic or "$global")
//       <sampler name="s_tex"/>                               material texture (slot k of the pass)
//       <sampler name="s_rt" source="previous"/>              driver-resolved sampler source
//     </pass>
//   </technique>
//
// Uniforms and samplers are declared before the pass program is generated, like the technique
// reader does; a driver must be the current one for "bind" and "source" entries.
#include <cstdint>
#include <memory>
#include <string>

#include "video/GLES20/GLES20Geometry.h"
#include "video/technique/Material.h"
#include "video/technique/RenderTechnique.h"

namespace testkit {

// The technique of an XML text; null (with a test failure message on stderr) when it does not parse.
std::shared_ptr<kiv::video::RenderTechnique> TechniqueFromXml(const std::string& xml);

// A material for every pass of a technique: value blocks laid out from the material uniforms
// (defaults copied), one texture slot per material sampler, blending off (ONE/ZERO), depth test off
// and culling off so that tests see plain colours.
std::unique_ptr<kiv::video::Material> MakeMaterial(const std::shared_ptr<kiv::video::RenderTechnique>& technique);

// Writes the bytes of a material uniform of a pass; false when the name is unknown or too short.
bool SetMaterialValue(kiv::video::Material& material, std::uint32_t pass, const char* name, const void* bytes,
                      std::size_t size);
bool SetMaterialFloats(kiv::video::Material& material, std::uint32_t pass, const char* name,
                       std::initializer_list<float> values);

// `copies` squares of half-size `half` (clip-space units) around the origin in one geometry, each
// copy's vertices tagged with its copy number in a node-index stream: a mesh with baked copies for
// pseudo-instanced drawing. Positions are vec4 (stream "positions"), 6 indices per copy.
std::shared_ptr<kiv::video::GLES20Geometry> MakeSquares(kiv::video::Driver& driver, std::uint32_t copies, float half);

}  // namespace testkit
