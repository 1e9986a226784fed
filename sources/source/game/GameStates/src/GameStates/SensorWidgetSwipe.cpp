/*
 * Turns a plain sensor into one with swipe limits; Clone goes through From, so copies keep the
 * limits.
 */
#include "GameStates/SensorWidgetSwipe.h"

#include <algorithm>

std::shared_ptr<SensorWidgetSwipe> SensorWidgetSwipe::From(const SensorWidget& sensor, float distanceMin,
                                                           float timeMaxMs) {
  auto swipe = std::make_shared<SensorWidgetSwipe>();
  swipe->CopyBase(sensor);
  swipe->captureCursor = sensor.captureCursor;
  swipe->interceptCursor = sensor.interceptCursor;
  swipe->multiTouch = sensor.multiTouch;
  swipe->isCheckBox = sensor.isCheckBox;
  swipe->touchGrow = sensor.touchGrow;
  swipe->distanceThreshold = distanceMin;
  // The limit is kept in 16 bits: 250.7 becomes 250, 70000 becomes 65535 and a negative time
  // becomes 0.
  swipe->timeLimit = static_cast<std::uint16_t>(std::clamp(timeMaxMs, 0.0f, 65535.0f));
  return swipe;
}

std::shared_ptr<Widget> SensorWidgetSwipe::Clone() const {
  return From(*this, distanceThreshold, static_cast<float>(timeLimit));
}
