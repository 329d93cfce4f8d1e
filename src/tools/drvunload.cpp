// drvunload: removes the resident FM music driver by running "sbfmdrv.com /u".
#include "platform/dos/program_info.h"
#include "tools/driver_tool.h"

int main(int argc, char **argv) {
    if (platform::AnswerInfoRequest(
            argc, argv, "drvunload",
            "Usage: drvunload\n"
            "Unloads Verbora's FM music driver by running \"sbfmdrv.com /u\"\n"
            "(where it is looked for: drvunload(6)). Arguments are ignored.\n"))
        return 0;
    return tools::runDriverTool(" /u");
}
