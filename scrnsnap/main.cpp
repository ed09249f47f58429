/*
 * Hands the program's run function and its out-of-memory message to platform::run_main.
 */
#include "messages.h"
#include "scrnsnap.h"

int main(int argc, char** argv) { return platform::run_main(argc, argv, scrnsnap::run, scrnsnap::kOutOfMemory); }
