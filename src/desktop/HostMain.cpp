#include "app/Tool.hpp"
#include "desktop/DesktopHost.hpp"

// The desktop host program: the tool hands `kelda-widgets host` over to it unchanged, so it reads
// the same command line, and runs the host in place.
int main(int argc, char* argv[]) { return kelda::toolMain(argc, argv, kelda::runDesktopHost); }
