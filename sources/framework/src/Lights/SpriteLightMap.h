#pragma once
// The process-wide material of sprites lit by the light map. It exists, empty, from program start;
// the game's initialisation binds its technique once so that it is loaded before the first level.
#include "video/technique/Material.h"

// The sprite light-map material.
kiv::video::Material& SpriteLightMapMaterial();

// Binds the technique "_spriteLightMap" and sets the two lowest state flags of the first pass to
// blending on, culling off. Answers whether the technique is bound. Binding again changes nothing.
bool BindSpriteLightMap();
