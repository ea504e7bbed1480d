#include "PadegFIO.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <optional>

using namespace quorvan;

namespace {

const QString kReal = QStringLiteral(PADEG_LIBRARY);
const QString kFake = QStringLiteral(FAKE_FULL_LIBRARY);

// What the fake library reports about the calls it served, or nothing when it is not loaded.
// Read with the dynamic loader directly: any QLibrary::unload() here would unload the binding's
// copy too, since QLibrary shares one handle per file.
std::optional<int> fakeReport(const char *function)
{
#ifdef _WIN32
    // Looking a loaded module up takes no reference of its own, so nothing is to be released.
    const HMODULE handle = GetModuleHandleW(reinterpret_cast<const wchar_t *>(kFake.utf16()));
    if (!handle)
        return std::nullopt;
    const auto report = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(handle, function)));
#else
    void *handle = dlopen(FAKE_FULL_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return std::nullopt;
    const auto report = reinterpret_cast<int (*)()>(dlsym(handle, function));
#endif
    EXPECT_NE(report, nullptr) << function;
    const std::optional<int> value = report ? std::optional<int>(report()) : std::nullopt;
#ifndef _WIN32
    dlclose(handle);
#endif
    return value;
}

template <typename Call> QString messageOf(Call call)
{
    try {
        call();
    } catch (const EAbort &) {
        return QStringLiteral("<silent cancel>");
    } catch (const Exception &error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

TEST(PadegFIOTest, DeclinesThroughTheRealLibrary)
{
    PadegFIO padeg(kReal);
    EXPECT_EQ(padeg.GetFIOPadegFSAS(QStringLiteral("Иванов Иван Иванович"), 2),
              QStringLiteral("Иванова Ивана Ивановича"));
    EXPECT_EQ(padeg.GetFIOPadegFSAS(QStringLiteral("Чайковская Анна Петровна"), 3),
              QStringLiteral("Чайковской Анне Петровне"));
    EXPECT_EQ(padeg.GetFIOPadegFSAS(QString(), 3), QString()) << "an empty boss name must stay empty";
    EXPECT_EQ(padeg.GetSex(QStringLiteral("Кузьмич")), 1);
    EXPECT_NE(padeg.GetSex(QStringLiteral("Ильинична")), 1);
}

TEST(PadegFIOTest, RealLibraryCodesBecomeMessages)
{
    PadegFIO padeg(kReal);
    EXPECT_EQ(messageOf([&] { padeg.GetFIOPadegFSAS(QStringLiteral("Иванов"), 7); }),
              QStringLiteral("Недопустимое значение падежа"));
    EXPECT_EQ(padeg.lastResultCode(), -1);
}

// The program finds the library beside its own file, where the build puts both.
TEST(PadegFIOTest, DefaultNameFindsTheLibraryBesideTheProgram)
{
    // The same file, however the system spells its path (Windows: a drive, any letter case).
    EXPECT_EQ(QFileInfo(PadegFIO::defaultLibraryName()).canonicalFilePath().toLower(),
              QFileInfo(kReal).canonicalFilePath().toLower());
    PadegFIO padeg;
    EXPECT_EQ(padeg.GetFIOPadegFSAS(QStringLiteral("Петров П. П."), 3), QStringLiteral("Петрову П. П."));
}

TEST(PadegFIOTest, MissingLibraryCancelsSilently)
{
    PadegFIO padeg(QStringLiteral("/nonexistent/libpadeg.so"));
    EXPECT_EQ(messageOf([&] { padeg.GetSex(QStringLiteral("Иванович")); }), QStringLiteral("<silent cancel>"));
    EXPECT_EQ(messageOf([&] { padeg.GetFIOPadegFSAS(QStringLiteral("Иванов"), 2); }),
              QStringLiteral("<silent cancel>"));
    EXPECT_FALSE(padeg.isLoaded());
}

TEST(PadegFIOTest, MissingExportIsNamedInTheMessage)
{
    PadegFIO onlySex(QStringLiteral(FAKE_ONLYSEX_LIBRARY));
    EXPECT_EQ(onlySex.GetSex(QStringLiteral("1")), 1);
    EXPECT_EQ(messageOf([&] { onlySex.GetFIOPadegFSAS(QStringLiteral("Иванов"), 2); }),
              QStringLiteral("Функция 'GetFIOPadegFSAS' в библиотеке PADEG.DLL не найдена"));

    PadegFIO onlyFsas(QStringLiteral(FAKE_ONLYFSAS_LIBRARY));
    EXPECT_EQ(messageOf([&] { onlyFsas.GetSex(QStringLiteral("Иванович")); }),
              QStringLiteral("Функция 'GetSex' в библиотеке PADEG.DLL не найдена"));
}

TEST(PadegFIOTest, ResultCodesBecomeTheirMessages)
{
    const struct {
        const char *name;
        int code;
        QString message;
    } cases[] = {
        {"code=-1", -1, QStringLiteral("Недопустимое значение падежа")},
        {"code=-2", -2, QStringLiteral("Недопустимое значение рода")},
        {"code=-3", -3, QStringLiteral("Размер буфера недостаточен для размещения результата преобразования ФИО")},
        {"code=7", 7, QStringLiteral("Неизвестный код ошибки: 7")},
        {"code=-42", -42, QStringLiteral("Неизвестный код ошибки: -42")},
    };
    PadegFIO padeg(kFake);
    for (const auto &c : cases) {
        EXPECT_EQ(messageOf([&] { padeg.GetFIOPadegFSAS(QLatin1String(c.name), 2); }), c.message) << c.name;
        EXPECT_EQ(padeg.lastResultCode(), c.code);
    }
}

TEST(PadegFIOTest, GetSexPassesTheValueThrough)
{
    PadegFIO padeg(kFake);
    for (int value : {1, 0, 2, -1})
        EXPECT_EQ(padeg.GetSex(QString::number(value)), value);
}

TEST(PadegFIOTest, BufferIsTheNameLengthInBytesPlusTen)
{
    PadegFIO padeg(kFake);
    // Cyrillic letters are one byte each in Windows-1251: "Иванов Иван" is 11 bytes.
    EXPECT_EQ(padeg.GetFIOPadegFSAS(QStringLiteral("Иванов Иван"), 3), QStringLiteral("Иванов Иван|3"));
    EXPECT_EQ(fakeReport("FakeCapacity"), 21);
    EXPECT_EQ(padeg.GetFIOPadegFSAS(QString(), 2), QStringLiteral("|2"));
    EXPECT_EQ(fakeReport("FakeCapacity"), 10);
}

TEST(PadegFIOTest, ResultIsAsLongAsTheLibraryReports)
{
    PadegFIO padeg(kFake);
    EXPECT_EQ(padeg.GetFIOPadegFSAS(QStringLiteral("short"), 2), QStringLiteral("abc"));
}

TEST(PadegFIOTest, LoadsOnceForManyCallsAndUnloadsAtTheEnd)
{
    {
        PadegFIO padeg(kFake);
        EXPECT_EQ(fakeReport("FakeCalls"), std::nullopt) << "nothing is loaded before the first call";
        for (int i = 0; i < 5; ++i) {
            padeg.GetSex(QStringLiteral("1"));
            padeg.GetFIOPadegFSAS(QStringLiteral("Иванов"), 2);
        }
        EXPECT_TRUE(padeg.isLoaded());
        // A reload would have started the fake's counter afresh.
        EXPECT_EQ(fakeReport("FakeCalls"), 10);
    }
    EXPECT_EQ(fakeReport("FakeCalls"), std::nullopt) << "released with its owner";
}

TEST(PadegFIOTest, RefusesANameTheEncodingCannotCarry)
{
    PadegFIO padeg(kReal);
    EXPECT_EQ(messageOf([&] { padeg.GetFIOPadegFSAS(QStringLiteral("Ли 李"), 2); }),
              QStringLiteral("ФИО «Ли 李» содержит символ «李», которого нет в кодировке Windows-1251"));
}

} // namespace

int main(int argc, char **argv)
{
    // The program's folder is where the library is looked for first.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
