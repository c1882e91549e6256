#include <malloc.h>

#include "app/Tool.hpp"
#include "desktop/DesktopHost.hpp"

// The desktop host program: the tool hands `kelda-widgets host` over to it unchanged, so it reads
// the same command line, and runs the host in place.
int main(int argc, char* argv[]) {
    // glibc raises its threshold for mapping a block of its own each time such a block is freed,
    // after which large passing blocks (a decoded image, a tile being drawn) come from the heap and
    // stay there, dirty, once freed. The host runs for days; a fixed threshold gives them back.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return kelda::toolMain(argc, argv, kelda::runDesktopHost);
}
