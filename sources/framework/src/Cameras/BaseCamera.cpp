/*
 * Gives the optional camera operations empty bodies for derived cameras to override.
 */
#include "Cameras/BaseCamera.h"

void BaseCamera::SetPosition(const float*) {}
void BaseCamera::Save(kiv::IWritableStream&) {}
void BaseCamera::Load(kiv::IStream&) {}
void BaseCamera::Reset() {}
BaseCamera::~BaseCamera() = default;
