// `glenrow share` and `glenrow unshare`: a level file to a share code and back.
#pragma once

#include <string>
#include <vector>

int RunShareCommand(const std::vector<std::string>& args);
int RunUnshareCommand(const std::vector<std::string>& args);
