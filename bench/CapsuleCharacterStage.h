#pragma once
// What the character benchmarks stand on while they run: the runner's capsule shape "capsule.xml"
// in a folder mounted as the data root, the collision definitions' cache and the character roster.
#include "Characters/CharactersManager.h"
#include "Physics/CollisionDef.h"
#include "core/KivString.h"
#include "stream/StreamManager.h"
#include "testkit/TempDir.h"

struct CapsuleCharacterStage {
  CapsuleCharacterStage() {
    dir.Write("capsule.xml", "<def><shape type=\"capsule\" radius=\"0.5\" height=\"2\"/></def>");
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(kiv::String(dir.Str().c_str()), "*");
  }

  testkit::TempDir dir;
  CollisionDefCache definitions;
  CharactersManager roster;
};
