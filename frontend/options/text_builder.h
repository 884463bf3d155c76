// Text put together at compile time, for the usage texts that list the key tables' rows.
// Toolkit-free.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Takes a text's pieces in turn: counts them without a buffer, copies them into one otherwise.
class TextBuilder {
public:
    constexpr TextBuilder() = default;
    constexpr explicit TextBuilder(char* out) : Out(out) {}

    constexpr void Add(std::string_view piece) {
        for (const char c : piece) {
            if (Out) Out[Length] = c;
            ++Length;
            if (c == '\n') LineStart = Length;
        }
    }
    // A whole number in decimal.
    constexpr void AddNumber(long long number) {
        if (number < 0) Add("-");
        unsigned long long magnitude = number < 0 ? 0ull - static_cast<unsigned long long>(number)
                                                  : static_cast<unsigned long long>(number);
        char digits[20] = {};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0) Add(std::string_view(&digits[--count], 1));
    }
    // Spaces up to column of the current line, at least one.
    constexpr void PadTo(std::size_t column) {
        do Add(" ");
        while (Length - LineStart < column);
    }
    constexpr std::size_t Size() const { return Length; }

private:
    char* Out = nullptr;
    std::size_t Length = 0;
    std::size_t LineStart = 0;
};

// The text that Write builds, with its terminating NUL.
template <void (*Write)(TextBuilder&)>
constexpr auto BuildText() {
    constexpr std::size_t size = [] {
        TextBuilder counter;
        Write(counter);
        return counter.Size();
    }();
    std::array<char, size + 1> text{};
    TextBuilder builder(text.data());
    Write(builder);
    return text;
}

// The built text, one per Write, kept for the program's life.
template <void (*Write)(TextBuilder&)>
inline constexpr auto BuiltText = BuildText<Write>();
