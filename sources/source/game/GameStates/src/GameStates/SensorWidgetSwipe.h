#pragma once
// SensorWidgetSwipe: the level select's map sensor: a copy of the scene's sensor that also carries
// the swipe thresholds of the level ("GUILevelSelectSwipeDistanceMin", and
// "GUILevelSelectSwipeTimeMax" in milliseconds).
#include <memory>

#include "Events/TouchRecorder.h"
#include "WickLoader/Widgets/SensorWidget.h"

class SensorWidgetSwipe : public SensorWidget, public SwipeRecognizer {
  DECLARE_TYPE_IDENTITY(SensorWidgetSwipe, "SensorWidgetSwipe", SensorWidget)

 public:
  // A copy of the sensor (geometry, name and flags) with the thresholds.
  static std::shared_ptr<SensorWidgetSwipe> From(const SensorWidget& sensor, float distanceMin, float timeMaxMs);
  std::shared_ptr<Widget> Clone() const override;
};
