// Start-up: adapter check, graphics, the pointer, the sound driver, the
// keyboard-usage page, the title picture, the word lists and the OK box.
#include <string>

#include "launch/launch.h"
#include "pictures/pictures.h"
#include "platform/dos/console.h"
#include "platform/graphics/graph.h"
#include "pointer/pointer.h"
#include "setup/settings_file.h"
#include "shell/shell.h"
#include "widgets/dialogs.h"
#include "words/wordlists.h"

namespace shell {

namespace {

using pointer::pointerDevice;

struct BuiltInFont {
    const void *(*image)();
    const char *name;
};

constexpr BuiltInFont builtInFonts[] = {
    {platform::GothicFontProc, "Gothic"},   {platform::SansSerifFontProc, "SansSerif"},
    {platform::SmallFontProc, "Small"},     {platform::TriplexFontProc, "Triplex"},
    {platform::SimplexFontProc, "Simplex"}, {platform::TriplexScrFontProc, "Triple Script"},
};

void registerBuiltIns() {
    if (platform::RegisterBGIdriver(platform::EgaVgaDriverProc()) < 0) {
        graphicsStartFailed("EGA/VGA");
    }
    for (const BuiltInFont &font : builtInFonts) {
        if (platform::RegisterBGIfont(font.image()) < 0) graphicsStartFailed(font.name);
    }
}

void startPointer() {
    pointerDevice.initialise();
    pointerDevice.resetDriver();
    // The reset leaves the driver's cursor hidden; the emulated arrow is put
    // into the same state, so the next screen's showCursor shows it.
    if (!pointerDevice.mousePresent && pointerDevice.arrowDrawn) pointerDevice.hideCursor();
}

void parkPointer() {
    if (pointerDevice.initialise()) pointerDevice.showCursor();
    pointerDevice.setPosition(75, 375);
    pointerDevice.hideCursor();
}

}  // namespace

void graphicsStartFailed(std::string_view name) {
    std::string line(name);
    line += ": ";
    line += platform::GraphErrorMsg(platform::GraphResult());
    platform::WriteLn(line);
    platform::Halt(1);
}

void startGraphics() {
    registerBuiltIns();
    int driver = platform::VGA;
    int mode = platform::VGAHi;
    platform::InitGraph(driver, mode, "");
    int result = platform::GraphResult();
    if (result == platform::grOk) return;
    platform::WriteLn("Graphics error: " + platform::GraphErrorMsg(result));
    platform::WriteLn("Program aborted ...");
    platform::Halt(1);
}

void startUp() {
    setup::readComfortChoice();
    pictures::detectAdapter();
    startGraphics();
    startPointer();
    platform::Randomize();
    launch::launchSoundDriver();
    parkPointer();
    if (!pointerDevice.mousePresent) showKeyboardUsage();
    pictures::showPicture("neon2.pic");  // a missing title picture is no reason to stop
    words::loadWordLists();
    widgets::showContinueBox(140, 365);
}

void runLexigame() {
    startUp();
    runMainMenu();
    shutDown();
}

}  // namespace shell
