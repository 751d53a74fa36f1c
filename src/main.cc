#include "run/main_program.h"

int main() { return main_program(); }
