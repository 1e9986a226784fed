#pragma once
// Type identity without the language's run-time type information.
//
// Every class that takes part in type tests writes one identity statement in its body:
//
//   class Shape { DECLARE_ROOT_TYPE_IDENTITY(Shape, "Shape") ... };
//   class Box : public Shape, public Named { DECLARE_TYPE_IDENTITY(Box, "Box", Shape, Named) ... };
//
// The statement names the class, its name text and its direct identified bases in declaration
// order. It supplies four virtual operations (IsKindOf, Cast, GetTypeName, GetTypeId) and the
// class-level StaticTypeId(). A type id is the address of a per-class static; ids are unique by
// construction. Cast walks the bases in the order named; the compiler's base conversion gives the
// shared, fixed and virtual displacements, so Cast answers the same through every base pointer.
#include <type_traits>

namespace kiv {

using TypeId = const void*;

namespace type_identity_detail {
template <class Self, class... Bases>
struct Chain {
  static bool IsKindOf(TypeId id) { return id == Self::StaticTypeId() || (Bases::StaticIsKindOf(id) || ...); }
  static void* Cast(Self* self, TypeId id) {
    if (id == Self::StaticTypeId()) return static_cast<void*>(self);
    void* found = nullptr;
    ((found = found ? found : Bases::StaticCast(static_cast<Bases*>(self), id)), ...);
    return found;
  }
};
}  // namespace type_identity_detail

// Null-safe helpers for callers that hold a pointer that may be null.
template <class T, class U>
inline bool IsKindOf(const U* object) {
  return object && object->IsKindOf(T::StaticTypeId());
}
template <class T, class U>
inline T* Cast(U* object) {
  return object ? static_cast<T*>(const_cast<std::remove_const_t<U>*>(object)->Cast(T::StaticTypeId())) : nullptr;
}

}  // namespace kiv

#define KIV_TYPE_IDENTITY_COMMON_(Class, NameText, ...)                                          \
 public:                                                                                         \
  static ::kiv::TypeId StaticTypeId() {                                                          \
    static const char kivTypeIdStatic_ = 0;                                                      \
    return &kivTypeIdStatic_;                                                                    \
  }                                                                                              \
  static bool StaticIsKindOf(::kiv::TypeId id) {                                                 \
    return ::kiv::type_identity_detail::Chain<Class __VA_OPT__(, ) __VA_ARGS__>::IsKindOf(id);   \
  }                                                                                              \
  static void* StaticCast(Class* self, ::kiv::TypeId id) {                                       \
    return ::kiv::type_identity_detail::Chain<Class __VA_OPT__(, ) __VA_ARGS__>::Cast(self, id); \
  }                                                                                              \
  static const char* StaticTypeName() { return NameText; }

// A class with no identified base.
#define DECLARE_ROOT_TYPE_IDENTITY(Class, NameText)                            \
  KIV_TYPE_IDENTITY_COMMON_(Class, NameText)                                   \
  virtual bool IsKindOf(::kiv::TypeId id) const { return StaticIsKindOf(id); } \
  virtual void* Cast(::kiv::TypeId id) { return StaticCast(this, id); }        \
  virtual const char* GetTypeName() const { return NameText; }                 \
  virtual ::kiv::TypeId GetTypeId() const { return StaticTypeId(); }           \
                                                                               \
 private:

// A class over one or more identified bases, named in declaration order.
#define DECLARE_TYPE_IDENTITY(Class, NameText, ...)                             \
  KIV_TYPE_IDENTITY_COMMON_(Class, NameText, __VA_ARGS__)                       \
  bool IsKindOf(::kiv::TypeId id) const override { return StaticIsKindOf(id); } \
  void* Cast(::kiv::TypeId id) override { return StaticCast(this, id); }        \
  const char* GetTypeName() const override { return NameText; }                 \
  ::kiv::TypeId GetTypeId() const override { return StaticTypeId(); }           \
                                                                                \
 private:
