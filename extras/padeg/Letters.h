#pragma once

namespace padeg {

// Letter case for every letter Windows-1251 can carry (Latin, Russian and the other Cyrillic
// letters of its table). Other characters have no case and pass unchanged.
class Letters {
public:
    static char32_t toLower(char32_t ch)
    {
        if (ch >= U'A' && ch <= U'Z')
            return ch + 0x20;
        if (ch >= 0x0410 && ch <= 0x042F) // А..Я
            return ch + 0x20;
        if (ch >= 0x0400 && ch <= 0x040F) // Ѐ..Џ, with Ё
            return ch + 0x50;
        if (ch == 0x0490) // Ґ
            return 0x0491;
        return ch;
    }

    static char32_t toUpper(char32_t ch)
    {
        if (ch >= U'a' && ch <= U'z')
            return ch - 0x20;
        if (ch >= 0x0430 && ch <= 0x044F)
            return ch - 0x20;
        if (ch >= 0x0450 && ch <= 0x045F)
            return ch - 0x50;
        if (ch == 0x0491)
            return 0x0490;
        return ch;
    }

    static bool isUpper(char32_t ch) { return toLower(ch) != ch; }
    static bool isLower(char32_t ch) { return toUpper(ch) != ch; }
    static bool isLetter(char32_t ch) { return isUpper(ch) || isLower(ch); }
};

} // namespace padeg
