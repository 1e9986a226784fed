/*
 * Turns a trail record into a TrailSettings block. SyncTransformFromNode resolves the material
 * reference, reads the numbers, packs the colours and finally copies the built material in.
 */
#include "Entities/TraiDef.h"

#include "mirel/EntityParamReader.h"

const kiv::String TraiDef::kRecordType("TrailDef");

// The negated test also sends NaN to 0, which must not reach the integer cast. For example (1,
// 0.5, 0, 1) packs to 0xFFFF7F00, as 127.5 truncates to 127.
std::uint32_t TrailSettings::Pack(const float rgba[4]) {
  auto channel = [](float v) {
    const float scaled = v * 255.0f;
    if (!(scaled > 0.0f)) return 0u;
    return scaled >= 255.0f ? 255u : static_cast<std::uint32_t>(scaled);
  };
  return (channel(rgba[3]) << 24) | (channel(rgba[0]) << 16) | (channel(rgba[1]) << 8) | channel(rgba[2]);
}

void TraiDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  materialEntity = nullptr;
  EntityParamReader::ReadRef(*this, materialEntity, kiv::String("Materials"));
  GetString(kiv::String("AttachToDummy"), &attachDummy);
  GetFloat(kiv::String("Width"), &width);
  GetFloat(kiv::String("SegmentSize"), &segmentSize);
  // A fresh block restores the defaults on each read and frees the old one, so pointers into the
  // earlier settings end here.
  settings = std::make_unique<TrailSettings>();
  TrailSettings& s = *settings;
  GetFloat(kiv::String("FadeInStart"), &s.fadeInStartDistance);
  GetFloat(kiv::String("FadeOutStart"), &s.fadeOutStartDistance);
  GetU32(kiv::String("WidthInc"), &s.widthIncreaseMs);
  GetU32(kiv::String("WidthRed"), &s.widthReductionMs);
  GetU32(kiv::String("WidthRedDelay"), &s.widthReductionDelayMs);
  GetFloat(kiv::String("LengthReduct"), &s.lengthReduction);
  GetBool(kiv::String("FadeInIsInMeters"), &s.fadeInInMeters);
  GetBool(kiv::String("FadeOutIsInMeters"), &s.fadeOutInMeters);
  // The unit flag must be read first: it selects a distance or a time for the fade's end, and the
  // one not selected keeps its default.
  if (s.fadeInInMeters)
    GetFloat(kiv::String("FadeInEnd"), &s.fadeInEndDistance);
  else
    GetU32(kiv::String("FadeInSpeed"), &s.fadeInMs);
  if (s.fadeOutInMeters)
    GetFloat(kiv::String("FadeOutEnd"), &s.fadeOutEndDistance);
  else
    GetU32(kiv::String("FadeOutSpeed"), &s.fadeOutMs);
  // One value read in turn: a colour the record lacks repeats the one before it.
  float colour[4] = {0, 0, 0, 0};
  GetVec4f(kiv::String("Color1"), colour);
  s.colour1 = TrailSettings::Pack(colour);
  GetVec4f(kiv::String("Color2"), colour);
  s.colour2 = TrailSettings::Pack(colour);
  GetVec4f(kiv::String("FadeInColor"), colour);
  s.fadeInColour = TrailSettings::Pack(colour);
  GetVec4f(kiv::String("FadeOutColor"), colour);
  s.fadeOutColour = TrailSettings::Pack(colour);
  // Without a material entity the settings keep a default-made material.
  if (materialEntity) {
    materialEntity->Apply();
    s.material = materialEntity->material;
  }
}
