// The built-in stroked fonts and their registration. The font records live in
// the program image; RegisterBGIfont accepts only those records.
#include <array>

#include "platform/graphics/fonts_internal.h"
#include "platform/graphics/graph.h"
#include "platform/graphics/graph_internal.h"

namespace platform::detail {

// Finds stroked font records by number in the generated table and tracks which ones have been
// registered. A caller takes a record's address from one of the FontProc functions and passes it
// to RegisterBGIfont, which sets the flag that fontRegistered reads back. Flags and forced
// failures share one state object, so resetFontRegistrations clears both.
extern const StrokeFont *const generatedFonts[];
extern const int generatedFontCount;

namespace {

constexpr int kFontSlots = 11;  // font numbers 0..10

// Both arrays are indexed by font number, so slot 0 stays unused; a failure of 0 lets registration
// succeed.
struct Registrations {
    std::array<bool, kFontSlots> registered{};
    std::array<int, kFontSlots> failure{};
};

Registrations &registrations() {
    static Registrations state;
    return state;
}

bool validFontNumber(int font) {
    return font >= 1 && font < kFontSlots;
}

const StrokeFont *generatedFont(int number) {
    for (int i = 0; i < generatedFontCount; ++i) {
        if (generatedFonts[i]->number == number) return generatedFonts[i];
    }
    return nullptr;
}

}  // namespace

const StrokeFont *builtinStrokeFont(int number) {
    if (!validFontNumber(number)) return nullptr;
    return generatedFont(number);
}

// Searches the table directly because builtinStrokeFont turns away number 0. The table must hold a
// DefaultFont record, as the result is dereferenced unchecked.
const StrokeFont &defaultFontFace() {
    return *generatedFont(DefaultFont);
}

bool fontRegistered(int font) {
    return validFontNumber(font) && registrations().registered[font];
}

void resetFontRegistrations() {
    registrations() = Registrations{};
}

void failFontRegistration(int font, int result) {
    if (validFontNumber(font)) registrations().failure[font] = result;
}

}  // namespace platform::detail

namespace platform {

const void *TriplexFontProc() {
    return detail::builtinStrokeFont(TriplexFont);
}
const void *SmallFontProc() {
    return detail::builtinStrokeFont(SmallFont);
}
const void *SansSerifFontProc() {
    return detail::builtinStrokeFont(SansSerifFont);
}
const void *GothicFontProc() {
    return detail::builtinStrokeFont(GothicFont);
}
const void *SimplexFontProc() {
    return detail::builtinStrokeFont(SimplexFont);
}
const void *TriplexScrFontProc() {
    return detail::builtinStrokeFont(TriplexScrFont);
}

int RegisterBGIfont(const void *font) {
    for (int number = 1; number < detail::kFontSlots; ++number) {
        const detail::StrokeFont *record = detail::builtinStrokeFont(number);
        // Addresses are compared, not contents, so a copy of a record is refused. Without the null
        // test, a null font would match a number that has no record.
        if (record == nullptr || record != font) continue;
        int failure = detail::registrations().failure[number];
        // A forced failure leaves the flag as it was: a font registered earlier still counts as
        // registered.
        if (failure != grOk) {
            detail::setGraphResult(failure);
            return failure;
        }
        detail::registrations().registered[number] = true;
        return number;
    }
    detail::setGraphResult(grInvalidFont);
    return grInvalidFont;
}

}  // namespace platform
