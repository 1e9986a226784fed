#pragma once
// The engine's process-wide core state and its start-up: the once-only engine start, the table of
// engine sub-systems (the display is sub-system 0), the current application and video driver
// through which the sub-systems are wired (the driver through a listener: it lives in a higher
// layer), the memory page size, the device model text and the
// orientation listeners.
#include <sys/resource.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "KivSystem/ObserverList.h"
#include "core/KivString.h"

namespace kiv {

class Application;
class ConsoleLogSink;
class Display;
namespace thread {
class ContextProvider;
}

// What the sub-system table tells the current video driver: a display leaves the table (it is
// deleted right after) and an object was installed (every installed object is offered to the
// driver as a display). The video driver implements it; the engine core knows it by this alone.
class SubsystemListener {
 public:
  virtual ~SubsystemListener() = default;
  virtual bool Init(Display* display) = 0;
  virtual void DetachDisplay(Display* display) = 0;
};

class System {
 public:
  static constexpr std::uint32_t kSubsystemCount = 10;
  static constexpr rlim_t kOpenFilesSoft = 1024;
  static constexpr rlim_t kOpenFilesHard = 10240;

  // Engine start, once per process (later calls do nothing): logging with the default allocator and
  // a console sink, the local-time prefix off, the page-size check, the job manager with its lanes,
  // and the open-files limit raised.
  static void Init();
  static bool IsStarted();

  // Measures and logs the memory page size (a size of 0 is logged and replaced by 1).
  static void CheckPageAlignment();
  static std::int64_t PageSize();

  // Installs an owned object in slot index (0..9; others are ignored and the object dropped): the
  // driver forgets and the engine deletes the object the slot held, then the application hears of
  // the slot and the driver is initialised on the new object.
  static void SetSubsystem(std::uint32_t index, std::unique_ptr<Display> object);
  static Display* GetSubsystem(std::uint32_t index);
  // Sub-system 0.
  static Display* GetDisplay() { return GetSubsystem(0); }

  static void SetApplication(Application* application);
  static Application* GetApplication();
  // The current video driver, as the sub-system table tells it (the driver registers itself).
  static void SetVideoDriver(SubsystemListener* driver);
  static SubsystemListener* GetVideoDriver();

  // The job manager's source of GL contexts for graphics lanes: it asks the current display (none
  // while no display is installed).
  static thread::ContextProvider* GetContextProvider();

  // The console sink the start created, until the game's start removes it (deleted here).
  static ConsoleLogSink* GetConsoleSink();
  static void RemoveConsoleSink();

  // The hardware model text (the machine name on Linux, unless the platform configuration names
  // another).
  static String GetDeviceModel();

  static ObserverList& OrientationListeners();
  static std::vector<std::int32_t>& AllowedOrientations();

  // The open-files limits to ask for, given the current ones: at least want_soft and want_hard,
  // never lower than what the process has, and the soft limit never above the hard one.
  static rlimit PlanOpenFilesLimit(const rlimit& current, rlim_t wantSoft, rlim_t wantHard);
  // Raises the process's open-files limit; when the hard limit cannot be raised, the soft limit
  // goes as far as the current hard limit allows. Answers the limits in force afterwards.
  static rlimit RaiseOpenFilesLimit(rlim_t wantSoft, rlim_t wantHard);

  // Empties the sub-system table (deleting its objects) and forgets the application and the driver;
  // for shutdown and tests.
  static void ClearSubsystems();
};

}  // namespace kiv
