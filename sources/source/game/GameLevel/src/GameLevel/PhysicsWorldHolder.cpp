/*
 * Takes the world from a manager it owns and unwinds in a fixed order: filter, physics objects,
 * world, manager.
 */
#include "GameLevel/PhysicsWorldHolder.h"

#include <utility>

namespace {
PhysicsWorldHolder* g_holder = nullptr;
std::uint64_t g_serial = 0;
}  // namespace

PhysicsWorldHolder::PhysicsWorldHolder(std::unique_ptr<CollisionFilter> pairFilter)
    : manager_(std::make_unique<PhysicsManager>()), filter_(std::move(pairFilter)), serial_(++g_serial) {
  g_holder = this;
  world_ = manager_->GetWorld();
  if (filter_) world_->SetCollisionFilter(filter_.get());
}

PhysicsWorldHolder::~PhysicsWorldHolder() {
  // The world was given a raw pointer, so it is cleared before filter_ is freed.
  if (filter_ && world_) world_->SetCollisionFilter(nullptr);
  manager_->DestroyAll();
  manager_->DestroyWorld();
  manager_.reset();
  world_ = nullptr;
  filter_.reset();
  if (g_holder == this) g_holder = nullptr;
}

PhysicsWorldHolder* PhysicsWorldHolder::Instance() { return g_holder; }
