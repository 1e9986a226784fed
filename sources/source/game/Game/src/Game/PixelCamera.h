#pragma once
// The camera of 2-D drawing: a width x height area (pixels or GUI units) with x to the right and y
// downwards.
#include "scene/Camera.h"

kiv::scene::Camera PixelCamera(float width, float height);
