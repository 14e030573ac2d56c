// Locale-free text into a caller's fixed buffer: the pieces of a display text
// ("%d", "%.2d", "%.1f" and literal text) without printf and the C locale.
// Text that does not fit is cut; the buffer always ends in a 0 byte.
#pragma once

#include <charconv>
#include <cstddef>
#include <span>
#include <string_view>

class FixedText
{
public:
    explicit FixedText(std::span<char> buffer) : buffer_(buffer)
    {
        if (!buffer_.empty())
            buffer_[0] = 0;
    }

    FixedText& operator<<(std::string_view text)
    {
        for (char c : text)
            put(c);
        return *this;
    }
    FixedText& operator<<(char c)
    {
        put(c);
        return *this;
    }
    // "%d"; with minDigits, "%.<minDigits>d" (zeros in front).
    FixedText& integer(long long value, int minDigits = 1)
    {
        char digits[24];
        const bool negative = value < 0;
        unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                : static_cast<unsigned long long>(value);
        int n = 0;
        do {
            digits[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0 && n < 24);
        if (negative)
            put('-');
        for (int i = n; i < minDigits; ++i)
            put('0');
        while (n > 0)
            put(digits[--n]);
        return *this;
    }
    // "%.<precision>f": the exact binary value rounded to that many decimals,
    // as the C library does it.
    FixedText& fixed(double value, int precision)
    {
        char digits[352];
        const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
        return *this << std::string_view(digits, size_t(result.ptr - digits));
    }

    char* data() { return buffer_.data(); }

private:
    void put(char c)
    {
        if (used_ + 1 < buffer_.size()) {
            buffer_[used_++] = c;
            buffer_[used_] = 0;
        }
    }

    std::span<char> buffer_;
    size_t used_ = 0;
};
