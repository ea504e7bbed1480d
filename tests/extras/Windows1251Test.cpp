#include "Windows1251.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cstring>

namespace {

// The system's own converter as an independent reference for our own table: the C library's
// iconv, or on Windows the code page 1251 of the system itself.
#ifdef _WIN32
char32_t referenceDecode(unsigned char byte, bool &defined)
{
    const char in[1] = {static_cast<char>(byte)};
    wchar_t out[2] = {};
    defined = MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, in, 1, out, 2) == 1;
    return char32_t(out[0]);
}
#else
char32_t referenceDecode(unsigned char byte, bool &defined)
{
    iconv_t cd = iconv_open("UTF-32LE", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "the system iconv does not know CP1251";
        defined = false;
        return 0;
    }
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char *inPtr = in;
    char *outPtr = reinterpret_cast<char *>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    defined = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
}
#endif

TEST(Windows1251Test, AgreesWithTheSystemConverterOnEveryByte)
{
    for (int byte = 0; byte < 256; ++byte) {
        bool defined = false;
        const char32_t expected = referenceDecode(static_cast<unsigned char>(byte), defined);
        const char32_t ch = padeg::Windows1251::toUnicode(static_cast<unsigned char>(byte));
        if (defined)
            EXPECT_EQ(ch, expected) << "byte " << byte;
        else
            EXPECT_EQ(byte, 0x98) << "only 0x98 is unassigned";

        unsigned char back = 0;
        EXPECT_TRUE(padeg::Windows1251::fromUnicode(ch, back)) << "byte " << byte;
        EXPECT_EQ(back, byte);
    }
}

TEST(Windows1251Test, RefusesCharactersOutsideTheEncoding)
{
    std::string out;
    EXPECT_FALSE(padeg::Windows1251::encode(U"Ли\u4E2D", out));
    EXPECT_FALSE(padeg::Windows1251::encode(U"\u00E9", out)); // é is not in the Cyrillic code page
    EXPECT_TRUE(padeg::Windows1251::encode(U"Ёлкин №5 «А»", out));
    EXPECT_EQ(out, "\xA8\xEB\xEA\xE8\xED \xB9"
                   "5 \xAB\xC0\xBB");
}

} // namespace
