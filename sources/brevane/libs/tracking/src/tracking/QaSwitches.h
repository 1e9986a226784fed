#pragma once
// The tracking SDK's QA switches, read by the manager at start from "QADEBUG.txt", a JSON text in
// the documents root (not in the tracking data folder): {"VTOT":{"NOW":1,"LOG":1,"TCP":1}}, each
// switch on only with the integer 1. LOG is the log switch of tracking/Log.h. NOW turns off the
// per-type counting of added events and the per-type rate check, and lets batches go without
// waiting for their size. TCP runs the QA listening server, whose clients get every stored event
// as a text line (tracking/QaServer.h). Process-wide, false at start, callable from any thread.
#include <string>

namespace VTOTv3 {

inline constexpr char kQaSwitchFileName[] = "QADEBUG.txt";

void SetNowSwitch(bool on);
bool IsNowSwitchOn();
void SetTcpSwitch(bool on);
bool IsTcpSwitchOn();

// The QA switch file's path: the documents root followed by its name.
std::string QaSwitchPath();

}  // namespace VTOTv3
