#include "Online/StandardProfile.h"

StandardProfile::StandardProfile() = default;

StandardProfile::~StandardProfile() { *self_ = nullptr; }
