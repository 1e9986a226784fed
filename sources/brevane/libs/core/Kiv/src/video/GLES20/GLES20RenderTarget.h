#pragma once
// A render target that builds its own framebuffer and attachments. Until its create job is built
// it records its description like the base target.
#include "video/Driver/RenderTarget.h"

namespace kiv::video {

class GLES20RenderTarget : public RenderTarget {
 public:
  GLES20RenderTarget() : RenderTarget(0) {}
};

}  // namespace kiv::video
