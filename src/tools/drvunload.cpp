// drvunload: removes the resident FM music driver by running "sbfmdrv.com /u".
#include "tools/driver_tool.h"

int main() {
    return tools::runDriverTool(" /u");
}
