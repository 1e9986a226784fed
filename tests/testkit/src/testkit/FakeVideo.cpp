/*
 * Keeps submitted render items in a list instead of drawing them, and installs the recording
 * driver process-wide for the life of a FakeVideo. AddView marks a camera as pending and SubmitJob
 * moves that mark into the next record.
 */
#include "testkit/FakeVideo.h"

#include <algorithm>

#include "video/GLES20/GLES20Geometry.h"

namespace testkit {

FakeDisplay::FakeDisplay(std::uint32_t width, std::uint32_t height)
    : size{width, height}, target(std::make_shared<kiv::video::RenderTarget>(0)) {
  target->Create(kiv::String("default"), kiv::String("T8888"), size);
}

void FakeDisplay::Resize(std::uint32_t width, std::uint32_t height) {
  size = {width, height};
  target->SetSize(size);
}

bool FakeDriver::SubmitJob(kiv::video::RenderItem* item, std::shared_ptr<kiv::thread::Job>, std::uint32_t) {
  // A null item leaves a pending camera in place for the next item.
  if (!item) return false;
  SubmittedItem record;
  record.item = *item;
  // Copied by value, so the record keeps the material as it was at submission even if its owner
  // changes it later.
  if (item->material) record.material = *item->material;
  record.hadCamera = cameraPushed;
  std::copy(lastCameraPosition, lastCameraPosition + 3, record.cameraPosition);
  submitted.push_back(record);
  // One view counts for one item: after AddView and two submissions, hadCamera reads true, then
  // false, though both records hold the same position.
  cameraPushed = false;
  return item->IsReady();
}

void FakeDriver::FlushJobs() {
  ++flushes;
  Driver::FlushJobs();
}

void FakeDriver::AddView(const kiv::video::View* view) {
  cameraPushed = view != nullptr;
  if (view) std::copy(view->position, view->position + 3, lastCameraPosition);
}

std::shared_ptr<kiv::video::GLES20Geometry> FakeDriver::CreateGeometry() {
  ++geometriesMade;
  if (geometryFactory) return geometryFactory();
  return std::make_shared<kiv::video::GLES20Geometry>();
}

FakeVideo::FakeVideo(std::uint32_t width, std::uint32_t height) : display(width, height) {
  driver.Init(&display);
  // Read before the swap so the destructor can put it back; overlapping instances must therefore
  // end in reverse order.
  previous_ = kiv::video::Driver::Instance();
  kiv::video::Driver::SetInstance(&driver);
}

FakeVideo::~FakeVideo() { kiv::video::Driver::SetInstance(previous_); }

}  // namespace testkit
