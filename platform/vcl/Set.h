// Sets of enumeration values, as the forms library declares them ([fsBold, fsItalic]): up to 256 elements,
// value semantics, `<<` includes, `>>` excludes, `Contains` tests.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace vcl {

// Element n is bit n & 63 of word n >> 6, so element 70 is bit 6 of the second word.
template <class E> class Set {
public:
    constexpr Set() = default;
    constexpr Set(std::initializer_list<E> items) {
        for (E e : items)
            Include(e);
    }

    // Elements outside 0 to 255 are ignored. A negative one turns into a huge unsigned index and
    // fails the same test.
    constexpr Set& Include(E e) {
        unsigned v = Index(e);
        if (v < 256)
            bits_[v >> 6] |= uint64_t(1) << (v & 63);
        return *this;
    }
    constexpr Set& Exclude(E e) {
        unsigned v = Index(e);
        if (v < 256)
            bits_[v >> 6] &= ~(uint64_t(1) << (v & 63));
        return *this;
    }
    // Out of range gives false; the range test comes first so that bits_ is not read past its end.
    constexpr bool Contains(E e) const {
        unsigned v = Index(e);
        return v < 256 && (bits_[v >> 6] >> (v & 63)) & 1;
    }
    constexpr bool Empty() const { return (bits_[0] | bits_[1] | bits_[2] | bits_[3]) == 0; }
    constexpr void Clear() { bits_[0] = bits_[1] = bits_[2] = bits_[3] = 0; }

    constexpr Set& operator<<(E e) { return Include(e); }
    constexpr Set& operator>>(E e) { return Exclude(e); }

    // Set union. Minus is difference and * is intersection: {1, 2} * {2, 3} is {2}.
    constexpr Set operator+(const Set& o) const {
        Set r;
        for (int i = 0; i < 4; ++i)
            r.bits_[i] = bits_[i] | o.bits_[i];
        return r;
    }
    constexpr Set operator-(const Set& o) const {
        Set r;
        for (int i = 0; i < 4; ++i)
            r.bits_[i] = bits_[i] & ~o.bits_[i];
        return r;
    }
    constexpr Set operator*(const Set& o) const {
        Set r;
        for (int i = 0; i < 4; ++i)
            r.bits_[i] = bits_[i] & o.bits_[i];
        return r;
    }
    constexpr Set& operator+=(const Set& o) { return *this = *this + o; }
    constexpr Set& operator-=(const Set& o) { return *this = *this - o; }
    constexpr Set& operator*=(const Set& o) { return *this = *this * o; }
    constexpr bool operator==(const Set& o) const {
        for (int i = 0; i < 4; ++i)
            if (bits_[i] != o.bits_[i])
                return false;
        return true;
    }
    constexpr bool operator!=(const Set& o) const { return !(*this == o); }

    // The first 64 elements as a bit mask (element n is bit n); the published-property registry stores
    // set properties this way.
    constexpr uint64_t ToMask() const { return bits_[0]; }
    // Elements 64 and up start absent, so ToMask followed by FromMask restores only sets that stay
    // below element 64.
    static constexpr Set FromMask(uint64_t mask) {
        Set r;
        r.bits_[0] = mask;
        return r;
    }

private:
    // Goes through int so that scoped enumerations work too.
    static constexpr unsigned Index(E e) { return static_cast<unsigned>(static_cast<int>(e)); }
    uint64_t bits_[4]{};
};

} // namespace vcl
