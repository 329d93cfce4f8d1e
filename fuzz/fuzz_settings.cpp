// Any bytes as "xvoc.ini": reading gives settings inside their limits, and a
// rewrite changes exactly the keys asked, the others (the comforts' switch
// among them) reading as before. The first two bytes choose the changed keys
// and the settings written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "setup/settings_format.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

void checkLimits(const setup::StoredSettings &s) {
    check(s.playerCount <= setup::storedPlayers);
    for (int p = 1; p <= setup::storedPlayers; ++p) {
        check(!s.playerNames[p].empty() && s.playerNames[p].size() <= setup::storedNameLength);
    }
}

// Names the name dialog could produce, awkward ones among them.
const std::string_view names[] = {
    "Ann", "a;b #c",        " \"q\" ", std::string_view("\0\x1b\xff", 3),
    "",    "thirteen char", "\\x41",   "x\r\ny"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    setup::SettingsKeys changed(data[0] & 0x7F);
    uint8_t choice = data[1];
    std::string_view text(reinterpret_cast<const char *>(data) + 2, size - 2);

    setup::StoredSettings before = setup::parseSettings(text);
    checkLimits(before);

    setup::StoredSettings wanted;
    wanted.soundOn = choice & 1;
    wanted.trueOrFalse = choice & 2;
    wanted.playerCount = static_cast<uint8_t>((choice >> 2) % 5);
    for (int p = 1; p <= setup::storedPlayers; ++p) {
        wanted.playerNames[p] = names[(choice + p * 3) % std::size(names)];
    }
    std::string once = setup::rewriteSettings(text, wanted, changed);
    setup::StoredSettings after = setup::parseSettings(once);
    checkLimits(after);

    setup::StoredSettings stored = setup::asStored(wanted);
    setup::StoredSettings expected = before;
    if (changed[setup::bit(setup::SettingsKey::sound)]) expected.soundOn = stored.soundOn;
    if (changed[setup::bit(setup::SettingsKey::questions)])
        expected.trueOrFalse = stored.trueOrFalse;
    if (changed[setup::bit(setup::SettingsKey::players)]) expected.playerCount = stored.playerCount;
    for (int p = 1; p <= setup::storedPlayers; ++p) {
        if (changed[setup::bit(setup::nameKey(p))]) expected.playerNames[p] = stored.playerNames[p];
    }
    check(after == expected);
    check(setup::comfortChosen(once) == setup::comfortChosen(text));
    check(setup::rewriteSettings(once, wanted, changed) == once);
    return 0;
}
