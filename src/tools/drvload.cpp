// drvload: makes the FM music driver resident by running "sbfmdrv.com".
#include "tools/driver_tool.h"

int main() {
    return tools::runDriverTool("");
}
