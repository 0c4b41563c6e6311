#include "main.h"

int main(int argc, char** argv) {
    return BrekMain(argc, argv);
}
