/*
 * Installs the SDL backend before ProgramMain runs and takes it away afterwards.
 */
#include "game/program.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
  SetPlatformBackend(std::make_unique<SdlBackend>());
  const int code = ProgramMain(argc, argv);
  SetPlatformBackend(nullptr);
  return code;
}
