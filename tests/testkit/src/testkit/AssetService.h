#pragma once
// The asset service of the loopback back end: named assets under "/assets/game/{name}" answering
// HEAD and GET with their e-tag, "If-None-Match" (304) and "Range" (206); the test sets each
// asset's content and e-tag and may have a GET move the asset on to its next version, so that the
// content changes between two requests of one download.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "testkit/OnlineBackEnd.h"

namespace online_test {

class AssetService {
 public:
  struct Version {
    std::string content;
    std::string etag;  // empty: answers carry no e-tag
  };

  // Serves every name under "/assets/game/" that has no route of its own.
  explicit AssetService(testkit::OnlineBackEnd& backend) {
    backend.OnOpenUnder("/assets/game/", [this](const testkit::HttpRecord& record) { return Serve(record); });
  }

  void Set(const std::string& name, Version version) {
    std::lock_guard<std::mutex> lock(mutex_);
    assets_[name] = std::move(version);
  }
  // After the next GET of the name is answered, the asset becomes the version the function gives.
  void ChangeAfterGet(const std::string& name, std::function<Version()> next) {
    std::lock_guard<std::mutex> lock(mutex_);
    changes_[name] = std::move(next);
  }
  Version Get(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return assets_[name];
  }

 private:
  // The path piece with its "%XX" escapes read.
  static std::string Decoded(const std::string& piece) {
    std::string out;
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (piece[i] == '%' && i + 2 < piece.size()) {
        out.push_back(static_cast<char>(std::stoi(piece.substr(i + 1, 2), nullptr, 16)));
        i += 2;
      } else {
        out.push_back(piece[i]);
      }
    }
    return out;
  }
  testkit::HttpReply Serve(const testkit::HttpRecord& record) {
    const std::string name = Decoded(record.path.substr(std::string("/assets/game/").size()));
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = assets_.find(name);
    if (found == assets_.end()) return testkit::HttpReply::Text(404, "no asset");
    const Version version = found->second;
    if (record.method == "GET") {
      const auto change = changes_.find(name);
      if (change != changes_.end()) {
        found->second = change->second();
        changes_.erase(change);
      }
    }
    testkit::HttpReply reply;
    reply.contentType = "application/octet-stream";
    if (!version.etag.empty()) reply.headers.push_back({"ETag", version.etag});
    if (!version.etag.empty() && record.Header("If-None-Match") == version.etag) {
      reply.status = 304;
      return reply;
    }
    // The server slices the body to the asked range itself.
    reply.status = record.HasHeader("Range") ? 206 : 200;
    reply.body = version.content;
    return reply;
  }

  std::mutex mutex_;
  std::map<std::string, Version> assets_;
  std::map<std::string, std::function<Version()>> changes_;
};

}  // namespace online_test
