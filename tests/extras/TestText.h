/*
 * Converts test text between UTF-8 and Windows-1251 by way of code points.
 */
#pragma once

#include "Utf8.h"
#include "Windows1251.h"

#include <string>

// Test sources are UTF-8; the library speaks Windows-1251.
inline std::string cp1251(const std::string &utf8)
{
    std::string bytes;
    padeg::Windows1251::encode(padeg::Utf8::decode(utf8), bytes);
    return bytes;
}

inline std::string utf8(const std::string &cp1251Bytes)
{
    std::string text;
    for (char32_t ch : padeg::Windows1251::decode(cp1251Bytes)) {
        if (ch < 0x80) {
            text.push_back(static_cast<char>(ch));
        } else if (ch < 0x800) {
            // "А", U+0410, becomes the bytes D0 90.
            text.push_back(static_cast<char>(0xC0 | (ch >> 6)));
            text.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        } else {
            // "№", U+2116, becomes E2 84 96. No four-byte form is needed, since the characters of
            // Windows-1251 lie below U+10000.
            text.push_back(static_cast<char>(0xE0 | (ch >> 12)));
            text.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        }
    }
    return text;
}
