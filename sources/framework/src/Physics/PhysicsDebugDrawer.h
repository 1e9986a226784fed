#pragma once
// Debug drawing of the physics world: collision shapes and constraints as lines, handed to a sink
// the game supplies. Drawing runs on the game thread and never during an asynchronous step.
#include <LinearMath/btIDebugDraw.h>

#include <cstdint>

#include "core/KivString.h"

// Implemented outside the physics layer. Points, normals and colours are three floats (colours
// red, green, blue in 0..1).
class PhysicsDebugSink {
 public:
  virtual ~PhysicsDebugSink() = default;
  virtual void DrawLine(const float from[3], const float to[3], const float colour[3]) = 0;
  virtual void DrawContactPoint(const float point[3], const float normal[3], float distance, std::int32_t lifetime,
                                const float colour[3]) = 0;
  virtual void DrawText(const float position[3], const kiv::String& text) = 0;
  virtual void ReportWarning(const kiv::String& text) = 0;
};

// Bullet's debug-draw interface over a sink (not owned): wireframes and constraints, Bullet's own
// colours, every shape drawn by Bullet's default routines as lines.
class PhysicsDebugDrawer final : public btIDebugDraw {
 public:
  static constexpr int kDebugMode = DBG_DrawWireframe | DBG_DrawConstraints;  // 2049

  explicit PhysicsDebugDrawer(PhysicsDebugSink* sink) : sink_(sink) {}

  void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override;
  void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                        const btVector3& colour) override;
  void reportErrorWarning(const char* text) override;
  void draw3dText(const btVector3& location, const char* text) override;
  void setDebugMode(int) override {}
  int getDebugMode() const override { return kDebugMode; }
  void setDefaultColors(const DefaultColors&) override {}

  PhysicsDebugSink* GetSink() const { return sink_; }

 private:
  PhysicsDebugSink* sink_;
};
