/*
 * Builds a map search address from free text and hands it to an opener that the caller supplies.
 * ShowAddressOnMap passes the result of SearchUrl to OpenUrl, and the opener's answer comes back
 * unchanged. The opener is held by reference, so it must outlive the launcher.
 */
#include "YandexMapsLauncher.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

namespace quorvan {

namespace {
const QString SearchTail = QStringLiteral("&map=12&g=1.objects.20.10.&g=1.streets.20.200.&how=houses&asc=1");
} // namespace

const QString TYandexMapsLauncher::DefaultHost = QStringLiteral("maps.yandex.ru");

bool TDesktopUrlOpener::OpenUrl(const QString &url)
{
    // The address is already encoded: taken as it stands, nothing in it is decoded again.
    return QDesktopServices::openUrl(QUrl::fromEncoded(url.toLatin1(), QUrl::StrictMode));
}

TYandexMapsLauncher::TYandexMapsLauncher(IUrlOpener &opener, QString host) : m_opener(opener)
{
    // The initial host goes through the same check as later ones, so m_host always holds a
    // matching name or DefaultHost.
    SetHost(host);
}

void TYandexMapsLauncher::SetHost(const QString &host)
{
    static const QRegularExpression HostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
    m_host = HostName.match(host).hasMatch() ? host : DefaultHost;
}

QString TYandexMapsLauncher::EncodeQueryValue(const QString &text)
{
    // QUrl's own encoders leave sub-delimiters such as "&" alone in a query; this one does not.
    static const char Hex[] = "0123456789ABCDEF";
    QString encoded;
    // Escapes are made per UTF-8 byte, not per character: "Д" is the bytes D0 94 and becomes
    // %D0%94.
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-'
            || byte == '.' || byte == '_' || byte == '~') {
            encoded += QLatin1Char(c);
        } else {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(Hex[byte >> 4]);
            encoded += QLatin1Char(Hex[byte & 0x0F]);
        }
    }
    return encoded;
}

QString TYandexMapsLauncher::SearchUrl(const QString &address) const
{
    return QStringLiteral("http://") + m_host + QStringLiteral("/search.xml?text=") + EncodeQueryValue(address)
           + SearchTail;
}

bool TYandexMapsLauncher::ShowAddressOnMap(const QString &address)
{
    return OpenUrl(SearchUrl(address));
}

// Nothing is encoded here, so the url must already be complete and encoded.
bool TYandexMapsLauncher::OpenUrl(const QString &url)
{
    return m_opener.OpenUrl(url);
}

} // namespace quorvan
