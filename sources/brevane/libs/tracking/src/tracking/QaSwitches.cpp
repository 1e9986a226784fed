#include "tracking/QaSwitches.h"

#include <atomic>

#include "core/PlatformConfig.h"

namespace VTOTv3 {
namespace {

std::atomic<bool> nowSwitch{false};
std::atomic<bool> tcpSwitch{false};

}  // namespace

void SetNowSwitch(bool on) { nowSwitch.store(on, std::memory_order_release); }

bool IsNowSwitchOn() { return nowSwitch.load(std::memory_order_acquire); }

void SetTcpSwitch(bool on) { tcpSwitch.store(on, std::memory_order_release); }

bool IsTcpSwitchOn() { return tcpSwitch.load(std::memory_order_acquire); }

std::string QaSwitchPath() { return kiv::FolderText(kiv::PlatformConfig::Instance().documents) + kQaSwitchFileName; }

}  // namespace VTOTv3
