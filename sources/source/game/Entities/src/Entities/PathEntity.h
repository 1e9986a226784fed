#pragma once
// A curve of the level (a rail, a dash ring's flight, a chunk's camera line, an enemy's route):
// a game entity whose record lists control points and the interpolation, from which it builds one
// framework Path. Record keys: "PathWidth" (1), "InterpType" ("Linear", "Cubic", "CatmullRom",
// "Spline", any letter case), "numSamples", "tension" and "bias" (percent, "Spline" only) and
// "Points" (embedded point entities, in the frame the path entity is placed in).
#include <memory>

#include "Entities/Base/GameEntity.h"

class Path;

class PathEntity : public GameEntity {
  DECLARE_TYPE_IDENTITY(PathEntity, "PathEntity", GameEntity)
 public:
  // Interpolation kinds handed to the Path.
  enum InterpKind : std::int32_t { kLinear = 1, kCubic = 2, kCatmullRom = 3, kSpline = 4 };
  static constexpr std::uint32_t kDebugColour = 0x5555FF55u;

  explicit PathEntity(const EntityTemplate& entityTemplate);
  ~PathEntity() override;

  // GameEntity::SyncTransformFromNode, then the record: rebuilds the path when "Points" is there.
  void SyncTransformFromNode() override { ReadPath(); }
  void ReadPath();

  // The built path; null until a read with "Points". Not to be held across a re-read.
  Path* GetPath() const { return path_.get(); }

 private:
  std::unique_ptr<Path> path_;
};
