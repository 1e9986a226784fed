#pragma once
// MapTouch: a touch on the level select's map sensor as a ray of the current level's camera. The
// touch's place inside the sensor, as a fraction of the sensor's size, is taken to the display's
// pixels and unprojected into the world.
#include "WickLoader/Vec2.h"

class SensorWidget;

namespace MapTouch {

// The world ray (near and far points) under a point inside a sensor of the given size; false when
// there is no current level or the size is empty.
bool ToWorldRay(Vec2 local, Vec2 sensorSize, float nearPoint[3], float farPoint[3]);
// The ray under the sensor's held touch.
bool ToWorldRay(const SensorWidget& sensor, float nearPoint[3], float farPoint[3]);

}  // namespace MapTouch
