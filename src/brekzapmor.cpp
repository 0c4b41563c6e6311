/*
 * Runs the whole game between opening and closing the store, keeping BrekMain's status.
 */
#include "main.h"
#include "vxstore.h"

int main(int argc, char** argv) {
    vxStoreOpen();
    const int nStatus = BrekMain(argc, argv);
    vxStoreClose();
    return nStatus;
}
