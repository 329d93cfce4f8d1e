// drvload: makes the FM music driver resident by running "sbfmdrv.com".
#include "platform/dos/program_info.h"
#include "tools/driver_tool.h"

int main(int argc, char **argv) {
    if (platform::AnswerInfoRequest(
            argc, argv, "drvload",
            "Usage: drvload\n"
            "Loads Verbora's FM music driver by running sbfmdrv.com\n"
            "(where it is looked for: drvload(6)). Arguments are ignored.\n"))
        return 0;
    return tools::runDriverTool("");
}
