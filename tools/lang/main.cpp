#include <iostream>
#include <string>
#include <vector>

#include "lang/lang_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return dm::runLangTool(args, std::cout, std::cerr);
}
