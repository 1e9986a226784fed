// brevane_demodata OUT_DIR DATA_DIR: writes the game's demo data folders into OUT_DIR (made anew),
// taking the project's own data files (shader techniques) from DATA_DIR.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "DemoData.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: brevane_demodata OUT_DIR DATA_DIR\n");
    return 2;
  }
  demodata::Context context{argv[1], argv[2]};
  std::error_code ec;
  std::filesystem::remove_all(context.out, ec);
  std::filesystem::create_directories(context.out, ec);
  if (ec) {
    std::fprintf(stderr, "demodata: cannot make '%s': %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  return demodata::WriteAll(context) ? 0 : 1;
}
