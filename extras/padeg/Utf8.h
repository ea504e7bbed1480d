#pragma once

#include <string>
#include <string_view>

namespace padeg {

// The rules data is compiled in as UTF-8 literals; this reads them into code points.
// The data is trusted build input, so a malformed sequence just yields U+FFFD.
class Utf8 {
public:
    static std::u32string decode(std::string_view bytes)
    {
        std::u32string text;
        std::size_t i = 0;
        while (i < bytes.size()) {
            const unsigned char lead = static_cast<unsigned char>(bytes[i]);
            int extra = 0;
            char32_t ch = 0;
            if (lead < 0x80) {
                ch = lead;
            } else if ((lead & 0xE0) == 0xC0) {
                ch = lead & 0x1F;
                extra = 1;
            } else if ((lead & 0xF0) == 0xE0) {
                ch = lead & 0x0F;
                extra = 2;
            } else if ((lead & 0xF8) == 0xF0) {
                ch = lead & 0x07;
                extra = 3;
            } else {
                text.push_back(0xFFFD);
                ++i;
                continue;
            }
            ++i;
            bool ok = true;
            for (int k = 0; k < extra; ++k, ++i) {
                if (i >= bytes.size() || (static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                ch = (ch << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
            }
            text.push_back(ok ? ch : char32_t(0xFFFD));
        }
        return text;
    }
};

} // namespace padeg
