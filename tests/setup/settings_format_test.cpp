// The text of "xvoc.ini": what each key gives, and rewrites that change the
// asked keys only.
#include "setup/settings_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using setup::parseSettings;
using setup::rewriteSettings;
using setup::SettingsKey;
using setup::SettingsKeys;
using setup::StoredSettings;

// Names count from player 1, because slot 0 of playerNames is not a player: {"Ann", "Bob"} fills
// slots 1 and 2. Players beyond the end of the list keep the name StoredSettings starts with,
// while an empty string in the list replaces that name by an empty one.
StoredSettings with(bool soundOn, bool trueOrFalse, uint8_t players,
                    std::vector<std::string> names = {}) {
    StoredSettings s;
    s.soundOn = soundOn;
    s.trueOrFalse = trueOrFalse;
    s.playerCount = players;
    for (std::size_t i = 0; i < names.size(); ++i) s.playerNames[i + 1] = names[i];
    return s;
}

// An empty list gives an empty set, which the rewrite tests use to ask for no change of the values
// already in the file.
SettingsKeys keys(std::initializer_list<SettingsKey> list) {
    SettingsKeys set;
    for (SettingsKey key : list) set.set(setup::bit(key));
    return set;
}

// set() without an argument turns on all bits at once, so a key added later is included without a
// change here.
SettingsKeys allKeys() {
    return SettingsKeys().set();
}

// Two settings are compared as text so that a failed parse case prints both sides readably. The
// brackets round the names make blanks at either end visible, as in "[Bartholomew ]".
std::string describe(const StoredSettings &s) {
    std::string text = std::string(s.soundOn ? "sound on" : "sound off") +
                       (s.trueOrFalse ? ", true-or-false" : ", multiple-choice") + ", players " +
                       std::to_string(s.playerCount);
    for (int p = 1; p <= 4; ++p) text += ", [" + s.playerNames[p].str() + "]";
    return text;
}

struct ParseCase {
    const char *name;
    std::string text;
    StoredSettings expected;
};

// Must stay above parseCases: objects of one source file are initialised in the order of their
// definitions, and the table copies this one into several rows.
const StoredSettings defaults;

// An empty name in an expected value stands for that player's default name. Some rows fix rules
// that are easy to miss: "02" is refused though 2 is in range, and "[other" without its bracket
// leaves the board section open, so the 4 players after it count. In LastOneCounts the final
// "sound = loud" does not fall back to the earlier "off" but gives the default, on.
const ParseCase parseCases[] = {
    {"Empty", "", defaults},
    {"EveryKey",
     "[board]\nsound = off\nquestions = true-or-false\nplayers = 3\n"
     "name1 = Ann\nname2 = Bob\nname3 = Cy\nname4 = Di\n",
     with(false, true, 3, {"Ann", "Bob", "Cy", "Di"})},
    {"AnyOrderCaseAndBlanks",
     "[ Board ]\n\tPLAYERS\t=\t4  \nSound=OFF\n  Name2 =  Two Words  \nQuestions=True-Or-False\n",
     with(false, true, 4, {"Player 1", "Two Words"})},
    {"PlayersZeroMeansAsk", "[board]\nplayers = 0\n", with(true, false, 0)},
    {"CommentsAfterValuesAndWholeLines",
     "; settings\n[board] ; the board game\n# sound = off\nsound = on ; on | off\n"
     "name1 = Ann # the first\n  ; name2 = Nobody\n",
     with(true, false, 0, {"Ann"})},
    {"BadValuesGiveTheDefaults",
     "[board]\nsound = maybe\nquestions = yes\nplayers = 5\nname1 =\nname2 = \"\"\n"
     "name3 = \"unclosed\nname4 = \"bad \\q escape\"\n",
     defaults},
    {"BadPlayerCounts", "[board]\nplayers = -1\n", defaults},
    {"TwoDigitPlayers", "[board]\nplayers = 02\n", defaults},
    {"PlayersAndJunk", "[board]\nplayers = 2 3\n", defaults},
    {"OnlyTheBoardSectionCounts",
     "sound = off\nplayers = 2\n[colours]\nplayers = 3\n[boardgame]\nname1 = X\n", defaults},
    {"UnknownKeysIgnored", "[board]\nvolume = 11\nname5 = Eve\nname 1 = Sp\n", defaults},
    {"LongNamesCutToTwelve",
     "[board]\nname1 = Maximilianus Rex\nname2 = \"Bartholomew the Great\"\n",
     with(true, false, 0, {"Maximilianus", "Bartholomew "})},
    {"CrLfLineEnds", "[board]\r\nname1 = Ann\r\nsound = off\r\nplayers = 1\r\n",
     with(false, false, 1, {"Ann"})},
    {"NoFinalLineEnd", "[board]\nplayers = 2\nname4 = Zed",
     with(true, false, 2, {"", "", "", "Zed"})},
    {"QuotedNames",
     "[board]\nname1 = \" A;B \"\nname2 = \"\\x41\\\\\\\"\" ; a comment\nname3 = \"#1\"\n"
     "name4 = say \"hi\"\n",
     with(true, false, 0, {" A;B ", "A\\\"", "#1", "say \"hi\""})},
    {"LastOneCounts",
     "[board]\nplayers = 2\n[other]\n[BOARD]\nplayers = 3\nsound = off\nsound = loud\n",
     with(true, false, 3)},
    {"EqualsInAName", "[board]\nname1 = a=b\n", with(true, false, 0, {"a=b"})},
    {"HeaderWithoutBracketIsNoSection", "[board]\n[other\nplayers = 4\n", with(true, false, 4)},
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesTheSettings) {
    const ParseCase &c = GetParam();
    // A copy, since the parameter is const and its empty names have to be filled in. For
    // NoFinalLineEnd, with {"", "", "", "Zed"}, players 1 to 3 get their default names and player
    // 4 stays "Zed".
    StoredSettings expected = c.expected;
    for (int p = 1; p <= 4; ++p) {
        if (expected.playerNames[p].empty()) expected.playerNames[p] = defaults.playerNames[p];
    }
    EXPECT_EQ(describe(parseSettings(c.text)), describe(expected));
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Settings, ParseTable, ::testing::ValuesIn(parseCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SettingsRewrite, AnEmptyFileGetsTheWholeSection) {
    StoredSettings s = with(false, true, 2, {"Ann", "Bob"});
    // Keys that are missing and not asked for are added with their defaults, not with the values
    // in s: s holds true-or-false, 2 players and "Bob", yet the file gets multiple-choice, 0 and
    // "Player 2".
    EXPECT_EQ(rewriteSettings("", s, keys({SettingsKey::sound, SettingsKey::name1})),
              "[board]\nsound = off\nquestions = multiple-choice\nplayers = 0\n"
              "name1 = Ann\nname2 = Player 2\nname3 = Player 3\nname4 = Player 4\n");
}

TEST(SettingsRewrite, ChangesOnlyTheValuesAndKeepsEverythingElse) {
    // The "players = 4" under [window] is a decoy that must survive. The board section mixes case
    // and spacing, has an invalid value and an unknown key, and lacks name3 and name4.
    const std::string text =
        "; my settings\n"
        "[window]\n"
        "scale = 2\n"
        "players = 4\n"
        "\n"
        "[Board]\n"
        "Sound   = on          ; on | off\n"
        "players=3\n"
        "name1 = \"Old\" junk  # first\n"
        "name2 = Bob\n"
        "questions = sometimes\n"
        "colour = red\n"
        "\n"
        "[later]\n"
        "x = y\n";
    // "Zoe", "Cy" and "Di" belong to keys that are not asked for, so none of them may appear in
    // the result.
    StoredSettings s = with(false, true, 1, {"Ann", "Zoe", "Cy", "Di"});
    std::string out = rewriteSettings(
        text, s, keys({SettingsKey::sound, SettingsKey::players, SettingsKey::name1}));
    // The blanks before the comment on the sound line stay as they were, whereas replacing the
    // quoted name and its junk leaves one blank before "# first". The two missing names go after
    // the section's last key and before the blank line, so they do not land in [later].
    EXPECT_EQ(out,
              "; my settings\n"
              "[window]\n"
              "scale = 2\n"
              "players = 4\n"
              "\n"
              "[Board]\n"
              "Sound   = off          ; on | off\n"
              "players=1\n"
              "name1 = Ann # first\n"
              "name2 = Bob\n"
              "questions = sometimes\n"
              "colour = red\n"
              "name3 = Player 3\n"
              "name4 = Player 4\n"
              "\n"
              "[later]\n"
              "x = y\n");
}

TEST(SettingsRewrite, AddedLinesFollowTheFileAndItsLineEnds) {
    StoredSettings s = with(true, false, 2);
    // CR LF and no final line end: the last line gets one, the new lines CR LF.
    std::string crlf =
        rewriteSettings("[board]\r\nsound = on\r\n# end", s, keys({SettingsKey::players}));
    // The new lines follow the last key of the section, not its last line, so "# end" stays at the
    // bottom.
    EXPECT_EQ(crlf,
              "[board]\r\nsound = on\r\nquestions = multiple-choice\r\nplayers = 2\r\n"
              "name1 = Player 1\r\nname2 = Player 2\r\nname3 = Player 3\r\nname4 = Player 4\r\n"
              "# end");
    // No [board] section: one after a blank line.
    std::string other = rewriteSettings("[other]\nkey = 1", s, keys({}));
    // 25 is the length of the expected start: 8 for "[other]" with its line end, 8 for "key = 1",
    // 1 for the blank line and 8 for "[board]".
    EXPECT_EQ(other.substr(0, 25), "[other]\nkey = 1\n\n[board]\n");
    // With no key asked for, the 2 players in s must not reach the new section, which holds
    // nothing but defaults.
    EXPECT_EQ(parseSettings(other), defaults);
}

TEST(SettingsRewrite, UnchangedKeysKeepTheirTextEvenWhenNotValid) {
    const std::string text =
        "[board]\nsound = loud\nquestions = true-or-false\nplayers = seven\n"
        "name1 = A\nname2 = B\nname3 = C\nname4 = D\n";
    // Each value differs from what the text gives, so a key written without being asked for would
    // show up in the comparison.
    StoredSettings s = with(false, false, 4, {"W", "X", "Y", "Z"});
    EXPECT_EQ(rewriteSettings(text, s, keys({})), text);
    EXPECT_EQ(rewriteSettings(text, s, keys({SettingsKey::name3})),
              "[board]\nsound = loud\nquestions = true-or-false\nplayers = seven\n"
              "name1 = A\nname2 = B\nname3 = Y\nname4 = D\n");
}

TEST(SettingsRewrite, EveryKeyOfEveryCopyOfTheSectionIsChanged) {
    std::string out = rewriteSettings("[board]\nplayers = 1\n[board]\nplayers = 2\n",
                                      with(true, false, 4), keys({SettingsKey::players}));
    // Both old lines are searched for because parsing alone is not enough: the last copy counts,
    // so a first copy left at "players = 1" would go unnoticed by the check of playerCount.
    EXPECT_EQ(out.find("players = 1"), std::string::npos) << out;
    EXPECT_EQ(out.find("players = 2"), std::string::npos) << out;
    EXPECT_EQ(parseSettings(out).playerCount, 4);
}

// Any name the name dialog can produce comes back from the file as it was
// typed (cut to twelve), and a second rewrite changes nothing.
TEST(SettingsRewrite, AwkwardNamesComeBackAsTyped) {
    // The name with a NUL needs its length of 5 given, or the string would end at "nul".
    const std::string names[] = {
        "a;b",          "#1",          "\"quoted\"", "back\\slash",
        " lead",        "trail ",      "tab\tin",    std::string("nul\0x", 5),
        "esc\x1b[0m",   "\xe9t\xe9",   "line\nfeed", "cr\r",
        "x = y",        "[board]",     "\\x41",      "",
        "twelve chars", "thirteen chs"};
    for (const std::string &name : names) {
        // Each name is tried both where its line has to be added and where an old value with a
        // comment behind it has to be replaced.
        for (const char *start : {"", "[board]\nname2 = Old ; keep\n"}) {
            StoredSettings s = with(true, false, 0, {"Ann", name});
            std::string once = rewriteSettings(start, s, keys({setup::nameKey(2)}));
            StoredSettings back = parseSettings(once);
            // An empty name cannot be stored as such: it is read back as the default, "Player 2".
            std::string expected = name.empty() ? "Player 2" : name.substr(0, 12);
            EXPECT_EQ(back.playerNames[2].str(), expected) << once;
            // "Ann" is in s, but name1 is not asked for, so player 1 keeps the default.
            EXPECT_EQ(back.playerNames[1].view(), "Player 1") << once;
            EXPECT_EQ(rewriteSettings(once, s, keys({setup::nameKey(2)})), once);
            // "[board]" and seven keys: a line end in a name does not break its line.
            EXPECT_EQ(std::count(once.begin(), once.end(), '\n'), 8) << once;
        }
    }
}

TEST(SettingsRewrite, AllKeysRoundTrip) {
    for (bool sound : {false, true}) {
        for (bool trueOrFalse : {false, true}) {
            for (uint8_t players = 0; players <= 4; ++players) {
                StoredSettings s = with(sound, trueOrFalse, players, {"A", "B", "C", "D"});
                // The starting text has a line for sound alone, so this run replaces one value and
                // adds the other six. The loops cover 2 x 2 x 5 = 20 combinations, with 0 players,
                // which means ask, among them.
                std::string text = rewriteSettings("[board]\nsound = on\n", s, allKeys());
                EXPECT_EQ(parseSettings(text), s) << text;
            }
        }
    }
}

TEST(SettingsKeys, DifferingKeysNameTheChangedFields) {
    StoredSettings a = with(true, false, 2, {"Ann", "Bob"});
    StoredSettings b = a;
    EXPECT_TRUE(setup::differingKeys(a, b).none());
    b.soundOn = false;
    b.playerNames[3] = "Cy";
    // The names "Ann" and "Bob" are equal in both and must not be reported, so the whole set is
    // compared, not just the two expected bits.
    EXPECT_EQ(setup::differingKeys(a, b), keys({SettingsKey::sound, SettingsKey::name3}));
}

}  // namespace
