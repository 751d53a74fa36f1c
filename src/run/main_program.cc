#include "run/main_program.h"

#include <iostream>

int main_program() {
  std::cout << "  ENTER THE NAME OF YOUR INPUT FILE  : " << std::endl;
  return 0;
}
