#pragma once
// A URL request: one HTTP exchange before it is sent. Callers hold it through the copyable handle
// UrlRequest, made by VtWebTools::CreateUrlRequest; the object behind it is a UrlRequestCore,
// reference-counted and found through the handle manager.
#include <cstdint>
#include <string>

#include "vtwebtools/HandleManager.h"
#include "vtwebtools/Mutex.h"
#include "vtwebtools/ReferenceCounted.h"

namespace vtwebtools {

class UrlRequestCore;
class VtWebToolsCore;

class UrlRequest : public HandleObject {
 public:
  // Fixed when the request is made: a file that receives the body (empty: none) and the priority
  // of the request's transfer job in its task group.
  struct CreationSettings {
    std::string downloadPath;
    std::uint32_t priority = 0;
  };

  UrlRequest() = default;

 private:
  friend class VtWebToolsCore;
  explicit UrlRequest(UrlRequestCore* core);
};

class UrlRequestCore final : public ReferenceCounted {
 public:
  enum State : std::uint32_t {
    kStateNew = 1,
    kStateReady = 2,    // a URL has been set
    kStateSending = 3,
    kStateDone = 4,
  };

  explicit UrlRequestCore(const UrlRequest::CreationSettings& settings);

  // Nobody references the request.
  bool CanBeReleased() override { return ReferenceCount() == 0; }

  std::uint32_t GetState();
  const std::string& GetDownloadPath() const { return download_path_; }
  std::uint32_t GetPriority() const { return priority_; }

 private:
  Mutex lock_;
  std::uint32_t state_ = kStateNew;
  const std::string download_path_;
  const std::uint32_t priority_;
};

}  // namespace vtwebtools
