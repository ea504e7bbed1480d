// The map search address: every byte of the address text encoded, nothing of it able to add or
// cut a query key, and the fixed keys after it in their order.

#include "YandexMapsLauncher.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace quorvan::test {
namespace {

// Takes the browser's place: keeps the addresses in the order they were opened and starts nothing.
struct RecordingOpener : IUrlOpener {
    QStringList opened;
    bool OpenUrl(const QString &url) override
    {
        opened << url;
        return opens;
    }
    bool opens = true;
};

// Starts with its own ampersand, so it follows the encoded text directly. The key g occurs twice
// on purpose, and both values must survive.
const QString Tail = QStringLiteral("&map=12&g=1.objects.20.10.&g=1.streets.20.200.&how=houses&asc=1");

TEST(YandexMapsLauncherTest, EncodesTheAddressAsOneQueryValue)
{
    // Letters outside ASCII are encoded as their UTF-8 bytes, so "Т" gives %D0%A2. A blank becomes
    // %20, not a plus, while "-", ".", "_" and "~" stay as they are.
    struct {
        const char *address;
        const char *encoded;
    } const cases[] = {
        {"Тула Ленина 5", "%D0%A2%D1%83%D0%BB%D0%B0%20%D0%9B%D0%B5%D0%BD%D0%B8%D0%BD%D0%B0%205"},
        {"Tula Main ", "Tula%20Main%20"}, // an empty building leaves its blank
        {"A&map=1#x", "A%26map%3D1%23x"},
        {"a-b.c_d~e+f/g?h%", "a-b.c_d~e%2Bf%2Fg%3Fh%25"},
        {"  ", "%20%20"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        RecordingOpener opener;
        TYandexMapsLauncher launcher(opener);
        launcher.ShowAddressOnMap(QString::fromUtf8(c.address));
        // ASSERT, because first() must not be called on an empty list.
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_EQ(opener.opened.first(),
                  QStringLiteral("http://maps.yandex.ru/search.xml?text=") + QString::fromLatin1(c.encoded) + Tail);
    }
}

TEST(YandexMapsLauncherTest, AmpersandAndHashStayInsideTheText)
{
    RecordingOpener opener;
    TYandexMapsLauncher launcher(opener);
    const QString address = QStringLiteral("Москва Тверская 7&asc=0#стр 2 ");
    // StrictMode rejects a malformed address, where the tolerant mode would quietly repair it.
    const QUrl url(launcher.SearchUrl(address), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    // A bare "#" would start a fragment and cut off the fixed keys.
    EXPECT_TRUE(url.fragment().isEmpty());
    EXPECT_EQ(url.path(), QStringLiteral("/search.xml"));
    // Full decoding turns %26 and %23 back, so the first value can be compared with the address as
    // typed.
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    QStringList keys;
    for (const auto &item : items) {
        keys << item.first;
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("text"), QStringLiteral("map"), QStringLiteral("g"),
                                 QStringLiteral("g"), QStringLiteral("how"), QStringLiteral("asc")}));
    EXPECT_EQ(items.first().second, address);
    // The "asc=0" inside the address must not displace the fixed value.
    EXPECT_EQ(items.last().second, QStringLiteral("1"));
}

TEST(YandexMapsLauncherTest, HostIsASettingButNeverAPath)
{
    RecordingOpener opener;
    TYandexMapsLauncher launcher(opener, QStringLiteral("maps.example.org:8080"));
    EXPECT_TRUE(launcher.SearchUrl(QStringLiteral("x"))
                    .startsWith(QStringLiteral("http://maps.example.org:8080/search.xml?text=x&")));
    // These would bring in a path and query, nothing at all, a blank, a user name and a fragment.
    for (const char *bad : {"evil.example/x?text=", "", "host name", "a@b", "maps.example.org#"}) {
        SCOPED_TRACE(bad);
        launcher.SetHost(QString::fromUtf8(bad));
        // A refused host falls back to the default, not to the one set before it.
        EXPECT_EQ(launcher.Host(), TYandexMapsLauncher::DefaultHost);
    }
}

} // namespace
} // namespace quorvan::test
