#pragma once
// The program's entry: the console dialogue and the timed run. Returns the
// process exit status: 0 after a normal end, 1 after a fatal stop.
int main_program();
