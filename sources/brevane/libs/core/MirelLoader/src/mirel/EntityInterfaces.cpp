// The out-of-line destructors of the entity interfaces, so each has one home for its tables, and
// the empty default per-frame calls.
#include "mirel/BaseUpdatable.h"
#include "mirel/CameraTarget.h"
#include "mirel/PhysicsClient.h"
#include "mirel/ScriptEntity.h"

ScriptEntity::~ScriptEntity() = default;
CameraTarget::~CameraTarget() = default;
BaseUpdatable::~BaseUpdatable() = default;
PhysicsClient::~PhysicsClient() = default;

void BaseUpdatable::Update() {}
void PhysicsClient::OnPhysicsUpdate() {}
