// A stand-in for the declension library. Its behaviour is steered by the name it gets:
//   "code=N"  GetFIOPadegFSAS returns N without writing anything
//   "short"   writes more bytes than it reports, so the caller must trust the reported length
//   other     writes "<name>|<case>" and reports its length
// GetSex returns the number the name spells. FakeCapacity and FakeCalls let a test see what
// the last call was given and how many calls this loaded copy of the library has served.

// Plain C only: C++ library templates would give the fake unique symbols, which make the
// dynamic loader keep it mapped for good and hide whether the binding unloaded it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::int32_t lastCapacity = -1;
int calls = 0;
} // namespace

FAKE_EXPORT std::int32_t FakeCapacity()
{
    return lastCapacity;
}
FAKE_EXPORT int FakeCalls()
{
    return calls;
}

#if defined(FAKE_PADEG_FULL) || defined(FAKE_PADEG_ONLYSEX)
FAKE_EXPORT std::int32_t GetSex(const char *name)
{
    ++calls;
    return static_cast<std::int32_t>(std::strtol(name, nullptr, 10));
}
#endif

#if defined(FAKE_PADEG_FULL) || defined(FAKE_PADEG_ONLYFSAS)
FAKE_EXPORT std::int32_t GetFIOPadegFSAS(const char *name, std::int32_t grammaticalCase, char *buffer,
                                         std::int32_t *length)
{
    ++calls;
    lastCapacity = *length;
    if (std::strncmp(name, "code=", 5) == 0)
        return static_cast<std::int32_t>(std::strtol(name + 5, nullptr, 10));
    if (std::strcmp(name, "short") == 0) {
        std::memcpy(buffer, "abcdefgh", 8);
        *length = 3;
        return 0;
    }
    const int written =
        std::snprintf(buffer, static_cast<std::size_t>(*length), "%s|%d", name, static_cast<int>(grammaticalCase));
    if (written < 0 || written >= *length)
        return -3;
    *length = written;
    return 0;
}
#endif
