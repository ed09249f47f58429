#include "messages.h"
#include "treelist.h"

// Memory that runs out ends the run as descriptors that run out do.
int main(int argc, char** argv) { return platform::run_main(argc, argv, treelist::run, treelist::kTreeTooDeep); }
