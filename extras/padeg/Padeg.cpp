#include "Padeg.h"

#include "Declension.h"
#include "Windows1251.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

using padeg::Declension;
using padeg::Gender;
using padeg::Windows1251;

// No exception may cross the C boundary: the caller may not even be C++.

int32_t PADEG_CALL GetSex(const char *name)
{
    if (!name)
        return 0;
    try {
        switch (Declension::genderOfNamePart(Windows1251::decode(name))) {
        case Gender::Male:
            return 1;
        case Gender::Female:
            return 2;
        case Gender::Androgynous:
            break;
        }
    } catch (const std::bad_alloc &) {
    }
    return 0;
}

int32_t PADEG_CALL GetFIOPadegFSAS(const char *fullName, int32_t grammaticalCase, char *buffer, int32_t *length)
{
    if (!fullName || !buffer || !length || *length < 0)
        return PADEG_BAD_ARGUMENT;
    if (grammaticalCase < Declension::kNominative || grammaticalCase > Declension::kPrepositional)
        return PADEG_BAD_CASE;
    try {
        const std::u32string declined = Declension::declineFullName(Windows1251::decode(fullName), grammaticalCase);
        std::string bytes;
        // Every character came from a Windows-1251 text and the rules only add Russian letters.
        if (!Windows1251::encode(declined, bytes))
            return PADEG_FAILURE;
        if (bytes.size() >= static_cast<std::size_t>(INT32_MAX))
            return PADEG_FAILURE;
        const int32_t needed = static_cast<int32_t>(bytes.size()) + 1;
        if (needed > *length) {
            *length = needed;
            return PADEG_BUFFER_TOO_SMALL;
        }
        std::memcpy(buffer, bytes.data(), bytes.size());
        buffer[bytes.size()] = '\0';
        *length = needed - 1;
        return PADEG_OK;
    } catch (const std::bad_alloc &) {
        return PADEG_FAILURE;
    }
}
