#pragma once
// The driver tests' fixture is the testkit's GL driver fixture.
#include "testkit/GlDriverTest.h"

namespace video3 {
using DriverTest = testkit::GlDriverTest;
}  // namespace video3
