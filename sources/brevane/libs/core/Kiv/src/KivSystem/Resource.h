#pragma once
// kiv::Resource: base of loadable engine resources (textures, animations, model data, fonts,
// particle data): a name and the stream it loads from.
#include <memory>

#include "core/KivString.h"
#include "stream/Stream.h"

namespace kiv {

class Resource {
 public:
  Resource() = default;
  explicit Resource(String resourceName) : name(std::move(resourceName)) {}
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  virtual ~Resource() = default;

  // Stores the stream; answers whether it can be used.
  virtual bool AttachSource(std::unique_ptr<IStream> stream) = 0;
  virtual bool Load() = 0;
  virtual void Unload() = 0;
  // Whether the source changed since it was read; false without a source.
  virtual bool IsModified() { return source && source->IsModified(); }

  std::unique_ptr<IStream> source;
  String name;
};

}  // namespace kiv
