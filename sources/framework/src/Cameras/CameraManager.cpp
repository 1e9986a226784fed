/*
 * Keeps a bottom-to-top stack of borrowed cameras and folds it into one view per update. Update
 * first drops cameras that lie under finished blends, then advances and blends the remaining ones
 * upwards, adds the shake and passes the result to the scene camera. Pushing and removing work on
 * the same stack and tell the observers after the change, so a callback sees the stack as it has
 * become.
 */
#include "Cameras/CameraManager.h"

#include <algorithm>
#include <cmath>

#include "Cameras/BaseCamera.h"
#include "core/EaseCurve.h"
#include "core/Quaternion.h"
#include "scene/Camera.h"

namespace {

CameraManager* g_instance = nullptr;

constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

void CameraMgrObserver::OnCameraPushed(BaseCamera*) {}
void CameraMgrObserver::OnCameraRemoved(BaseCamera*) {}

CameraManager::CameraManager(kiv::scene::Camera* sceneCamera) : sceneCamera_(sceneCamera) {
  stack_.reserve(kMaxCameras);
  g_instance = this;
}

CameraManager::~CameraManager() {
  // The instance pointer is cleared only after this loop, so observers told of a removal can still
  // reach the manager through Instance() if it is the current one.
  while (!stack_.empty()) {
    BaseCamera* bottom = stack_.front().camera;
    stack_.erase(stack_.begin());
    NotifyRemoved(bottom);
  }
  shake_.reset();
  if (g_instance == this) g_instance = nullptr;
}

CameraManager* CameraManager::Instance() { return g_instance; }

void CameraManager::NotifyPushed(BaseCamera* camera) {
  ForEach([camera](CameraMgrObserver* observer) { observer->OnCameraPushed(camera); });
}

void CameraManager::NotifyRemoved(BaseCamera* camera) {
  ForEach([camera](CameraMgrObserver* observer) { observer->OnCameraRemoved(camera); });
}

void CameraManager::RemoveCamera(const BaseCamera* camera) {
  // Runs from the top down because an erase shifts only the entries above i, which have been
  // visited already. It does not stop at the first match, since a camera can hold several entries.
  for (std::size_t i = stack_.size(); camera && i-- > 0;) {
    if (stack_[i].camera != camera) continue;
    BaseCamera* removed = stack_[i].camera;
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(i));
    NotifyRemoved(removed);
  }
}

void CameraManager::PushCamera(BaseCamera* camera, std::uint32_t blendMs) {
  // Only the top entry is compared, so a camera lying deeper in the stack can be pushed again and
  // then has two entries.
  if (!camera || (!stack_.empty() && stack_.back().camera == camera)) return;
  if (stack_.size() < kMaxCameras) {
    stack_.push_back({camera, blendMs, 0});
  } else {
    stack_.back() = {camera, blendMs, 0};
  }
  NotifyPushed(camera);
  if (shake_) {
    // Let the next update release it; the duration stays.
    shake_->envelope.from = shake_->envelope.current = shake_->envelope.target = 0.0f;
    shake_->envelope.elapsed = 0;
    shake_->envelope.running = false;
    shake_->time = 0.0f;
  }
}

void CameraManager::StartShake(std::uint32_t durationMs, float ampZ, float freqZ, float ampX, float freqX) {
  if (!shake_) shake_ = std::make_unique<ShakeState>();
  FloatTween& envelope = shake_->envelope;
  envelope.from = 1.0f;
  envelope.target = 0.0f;
  envelope.duration = static_cast<std::int32_t>(durationMs);
  envelope.elapsed = 0;
  // With a duration of 0 the envelope is left stopped, and the next Update releases the shake
  // without turning the view.
  if (envelope.duration > 0) {
    envelope.current = 1.0f;
    envelope.running = true;
  } else {
    envelope.current = 0.0f;
    envelope.running = false;
  }
  shake_->time = 0.0f;
  shake_->freqX = freqX;
  shake_->freqZ = freqZ;
  shake_->ampX = ampX * kDegreesToRadians;
  shake_->ampZ = ampZ * kDegreesToRadians;
}

bool CameraManager::GetCurrentView(float position[3], float rotation[4]) const {
  if (!hasView_) return false;
  std::copy(viewPosition_, viewPosition_ + 3, position);
  std::copy(viewRotation_, viewRotation_ + 4, rotation);
  return true;
}

void CameraManager::Update(std::uint32_t dt) {
  if (stack_.empty()) return;

  // Cameras below a finished blend leave, one neighbour per finished entry and pass.
  std::size_t i = 0;
  // The check comes before this frame's time is added, so lower cameras still take part in the
  // frame in which a blend completes. For A, B (fading), C (finished), the pass steps over A,
  // removes B and ends with A, C; A leaves on the next update. An entry pushed with blendMs 0
  // counts as finished at once.
  while (stack_.size() > 1 && i + 1 < stack_.size()) {
    const Entry& upper = stack_[i + 1];
    if (upper.elapsedMs >= upper.blendMs) {
      BaseCamera* removed = stack_[i].camera;
      stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(i));
      NotifyRemoved(removed);
    } else {
      ++i;
    }
  }

  float position[3] = {0, 0, 0}, rotation[4] = {0, 0, 0, 1}, fov = 0.0f;
  for (std::size_t k = 0; k < stack_.size(); ++k) {
    Entry& entry = stack_[k];
    const std::uint32_t grown = entry.elapsedMs + dt;
    entry.elapsedMs = std::min(grown, entry.blendMs);
    BaseCamera* camera = entry.camera;
    camera->Update(dt);
    float p[3], q[4];
    camera->GetPosition(p);
    camera->GetRotation(q);
    const float f = camera->GetFov();
    // The bottom entry has nothing to fade from and is taken whole, even if its own blend is
    // unfinished. A blendMs of 0 replaces everything below and must not reach the division.
    if (k == 0 || entry.blendMs == 0) {
      std::copy(p, p + 3, position);
      std::copy(q, q + 4, rotation);
      fov = f;
      continue;
    }
    // The weight mixes this camera with the accumulated result of all entries below, not just with
    // its neighbour. At 250 of 500 ms, t is 0.5 and the smootherstep weight is also 0.5.
    const float t = static_cast<float>(entry.elapsedMs) / static_cast<float>(entry.blendMs);
    const float w = std::min(EaseCurve_Evaluate(kEaseSmoother, t), 1.0f);
    for (int c = 0; c < 3; ++c) position[c] = position[c] * (1 - w) + p[c] * w;
    kiv::Quaternion::Slerp(rotation, q, w, rotation);
    fov = fov + (f - fov) * w;
  }

  if (shake_) {
    ShakeState& s = *shake_;
    s.time += static_cast<float>(dt) * 0.001f;
    s.envelope.Advance(static_cast<std::int32_t>(dt));
    const float angleX = std::sin(s.freqX * s.time) * s.envelope.current * s.ampX;
    const float angleZ = std::sin(s.freqZ * s.time) * s.envelope.current * s.ampZ;
    const float sx = std::sin(angleX / 2), cx = std::cos(angleX / 2);
    const float sz = std::sin(angleZ / 2), cz = std::cos(angleZ / 2);
    // The written-out Hamilton product of the turn about Z and the turn about X, in that order;
    // swapping the factors would flip the sign of the Y component.
    s.rotation[0] = sx * cz;
    s.rotation[1] = sx * sz;
    s.rotation[2] = cx * sz;
    s.rotation[3] = cx * cz;
    // Tested after Advance, so the frame that ends the envelope shows the unshaken view. The reset
    // has to come last because s refers to the object it destroys.
    if (s.envelope.running) {
      kiv::Quaternion::Multiply(s.rotation, rotation, rotation);
    } else {
      shake_.reset();
    }
  }

  // Stored before the scene camera is considered, so GetCurrentView works without one and, while
  // frozen, reports the computed view rather than the one held on screen.
  hasView_ = true;
  std::copy(position, position + 3, viewPosition_);
  std::copy(rotation, rotation + 4, viewRotation_);
  if (!sceneCamera_) return;
  sceneCamera_->SetFieldOfView(fov);
  if (!frozen_) sceneCamera_->SetTransform(position, rotation);
}
