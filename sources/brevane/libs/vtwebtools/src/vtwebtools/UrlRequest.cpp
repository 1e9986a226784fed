#include "vtwebtools/UrlRequest.h"

namespace vtwebtools {

UrlRequest::UrlRequest(UrlRequestCore* core) : HandleObject(core) {}

UrlRequestCore::UrlRequestCore(const UrlRequest::CreationSettings& settings)
    : download_path_(settings.downloadPath), priority_(settings.priority) {}

std::uint32_t UrlRequestCore::GetState() {
  MutexLock lock(lock_);
  return state_;
}

}  // namespace vtwebtools
