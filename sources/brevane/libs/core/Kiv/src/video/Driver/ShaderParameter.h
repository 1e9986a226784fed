#pragma once
// A typed shader value: global shader parameters, the per-thread standard-uniform table, the
// uniform records of shader programs and the material parameters all use this one record.
#include <cstdint>
#include <cstring>

namespace kiv::video {

enum ShaderParameterType : std::uint8_t {
  kParamNone = 0,
  kParamInt = 1,
  kParamFloat = 2,
  kParamMat3 = 3,
  kParamMat4 = 4,
  kParamVec2 = 5,
  kParamVec3 = 6,
  kParamVec4 = 7,
  kParamMat43 = 8,  // three 4-vectors
  kParam2Vec3 = 9,  // two 3-vectors
};

// Bytes per element of a type code (0 for none and for unknown codes).
std::uint32_t ShaderParameterTypeSize(std::uint8_t type);

class ShaderParameter {
 public:
  static constexpr std::uint8_t kFlagAux = 1;       // auxValue is meaningful
  static constexpr std::uint8_t kFlagSemantic = 2;  // semanticId is meaningful (the driver supplies it)
  static constexpr std::uint32_t kInlineBytes = 64;

  ShaderParameter() = default;
  // Makes an empty value of a type and count (storage sized, contents zero).
  ShaderParameter(std::uint8_t type, std::uint16_t count);
  // A copy holds the source's flags, integers, type, count and value bytes in its own storage,
  // with a change counter of 0.
  ShaderParameter(const ShaderParameter& other);
  ShaderParameter& operator=(const ShaderParameter& other);
  ~ShaderParameter();

  std::uint32_t ByteSize() const { return ShaderParameterTypeSize(type) * count; }
  // Makes the storage hold at least `bytes` and points the value at it.
  void Reserve(std::uint32_t bytes);
  // Points the value at memory of its owner (a view); the record then writes through it.
  void View(void* bytes) {
    ReleaseHeap();
    size_ = 0;
    value = bytes;
  }
  bool HasStorage() const { return size_ != 0; }

  template <class T>
  T* As() {
    return static_cast<T*>(value);
  }
  template <class T>
  const T* As() const {
    return static_cast<const T*>(value);
  }
  // Convenience: sets a float-typed value of the given component count (count 1).
  void SetFloats(std::uint8_t typeCode, const float* values, std::uint32_t n);
  void SetInt(std::int32_t v);

  std::int32_t semanticId = 0;
  std::int32_t auxValue = 0;
  std::uint8_t flags = 0;
  std::uint8_t type = kParamNone;
  std::uint16_t changeCounter = 0;
  std::uint16_t count = 0;
  void* value = nullptr;

 private:
  void ReleaseHeap();
  void CopyFrom(const ShaderParameter& other);

  float inline_[kInlineBytes / sizeof(float)] = {};
  float* heap_ = nullptr;
  std::uint32_t capacity_ = kInlineBytes;  // bytes
  std::uint32_t size_ = 0;                 // bytes held in the own storage
};

// Copies a value into `destination` following the driver's copy rules (flags and integers, type
// and count, bytes, change counter).
void CopyShaderParameter(ShaderParameter& destination, const ShaderParameter& source);

}  // namespace kiv::video
