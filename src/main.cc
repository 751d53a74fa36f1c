/*
 * Hands one services object, alive for the whole run, to main_program and returns its result.
 */
#include "program_services.h"
#include "run/main_program.h"

int main() {
  ProgramServices services;
  return main_program(services);
}
