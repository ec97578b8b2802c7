/*
 * Hands the arguments after the program name to RunTool.
 */
#include <string>
#include <vector>

#include "tool/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunTool(args);
}
