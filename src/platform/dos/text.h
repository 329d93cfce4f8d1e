// Fixed-capacity 8-bit strings: a longer value is cut at the capacity, as the
// game's length-prefixed strings are.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Keeps up to N characters in place beside a one-byte length, with no heap memory and no
// terminating zero. Assignment and appending cut what does not fit without reporting it, and
// reading goes through view(), which covers just the characters in use.
template <std::size_t N>
class Text {
    // The upper limit comes from length_, which is a single byte.
    static_assert(N >= 1 && N <= 255, "a text holds at most 255 characters");

public:
    Text() = default;
    Text(std::string_view s) { assign(s); }  // NOLINT: texts convert like the originals
    Text(const char *s) { assign(s ? std::string_view(s) : std::string_view()); }

    Text &operator=(std::string_view s) { return assign(s); }
    Text &operator=(const char *s) { return assign(s ? std::string_view(s) : std::string_view()); }
    // Takes a text of another capacity; "abcdef" from a Text<10> becomes "abc" in a Text<3>.
    template <std::size_t M>
    Text &operator=(const Text<M> &other) { return assign(other.view()); }

    Text &assign(std::string_view s) {
        length_ = static_cast<uint8_t>(std::min(s.size(), N));
        std::copy_n(s.data(), length_, chars_.data());
        return *this;
    }

    static constexpr std::size_t capacity() { return N; }
    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

    // 1-based character access, as the game counts.
    char at1(std::size_t i) const { return chars_[i - 1]; }
    void set1(std::size_t i, char c) { chars_[i - 1] = c; }

    char operator[](std::size_t i) const { return chars_[i]; }

    // Points into this object, so it must not outlive it, and later changes show through it.
    std::string_view view() const { return std::string_view(chars_.data(), length_); }
    operator std::string_view() const { return view(); }  // NOLINT
    std::string str() const { return std::string(view()); }

    // Appends only what fits: with N = 5, "abc" plus "defg" has room for 2 and becomes "abcde".
    Text &operator+=(std::string_view s) {
        std::size_t room = N - length_;
        std::size_t n = std::min(room, s.size());
        std::copy_n(s.data(), n, chars_.data() + length_);
        length_ = static_cast<uint8_t>(length_ + n);
        return *this;
    }
    Text &operator+=(char c) { return *this += std::string_view(&c, 1); }

    // Bytes left over beyond the length from a longer earlier value play no part.
    friend bool operator==(const Text &a, const Text &b) { return a.view() == b.view(); }
    friend bool operator==(const Text &a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const Text &a, const char *b) { return a.view() == std::string_view(b); }

private:
    uint8_t length_ = 0;
    std::array<char, N> chars_{};
};

using String = Text<255>;

}  // namespace platform
