/*
 * Defines the point record types and loads a path point's own width.
 */
#include "Entities/PathPoint.h"

const kiv::String PathPoint::kRecordType("PathPoint");
const kiv::String RailPoint::kRecordType("RailPoint");

void PathPoint::Init() { GetFloat(kiv::String("NodeWidth"), &nodeWidth); }
