#include "app/Tool.hpp"

// The tool links no desktop: `host` is handed over to the desktop host program.
int main(int argc, char* argv[]) { return kelda::toolMain(argc, argv, {}); }
