#include "platform/paths.h"

int main(int argc, char** argv) {
    paths::SetCommandLine(argc, argv);
    return 0;
}
