/*
 * Forwards Bullet's debug-draw callbacks to the sink, with vectors turned into three plain floats
 * so that sink code needs no Bullet types.
 */
#include "Physics/PhysicsDebugDrawer.h"

namespace {
// Copies x, y and z only; the fourth component a btVector3 carries is dropped.
void ToFloats(const btVector3& v, float out[3]) {
  out[0] = v.x();
  out[1] = v.y();
  out[2] = v.z();
}
}  // namespace

// The arrays live only for this call, so a sink that queues lines must copy them.
void PhysicsDebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) {
  float a[3], b[3], c[3];
  ToFloats(from, a);
  ToFloats(to, b);
  ToFloats(colour, c);
  sink_->DrawLine(a, b, c);
}

void PhysicsDebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                                          int lifeTime, const btVector3& colour) {
  float p[3], n[3], c[3];
  ToFloats(pointOnB, p);
  ToFloats(normalOnB, n);
  ToFloats(colour, c);
  sink_->DrawContactPoint(p, n, distance, lifeTime, c);
}

void PhysicsDebugDrawer::reportErrorWarning(const char* text) { sink_->ReportWarning(kiv::String(text)); }

void PhysicsDebugDrawer::draw3dText(const btVector3& location, const char* text) {
  float p[3];
  ToFloats(location, p);
  sink_->DrawText(p, kiv::String(text));
}
