#pragma once

#include <QString>

namespace quorvan {

// Hands a web address to whatever the desktop opens such addresses with.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // False when nothing on this computer opens web addresses (no browser is set up).
    virtual bool OpenUrl(const QString &url) = 0;
};

// The desktop's default handler (the user's web browser).
class TDesktopUrlOpener : public IUrlOpener {
public:
    bool OpenUrl(const QString &url) override;
};

// Opens the map service's search page for an address. The search address is put together from
// encoded parts only, so no address text can add, drop or change a query key.
class TYandexMapsLauncher {
public:
    static const QString DefaultHost;

    explicit TYandexMapsLauncher(IUrlOpener &opener, QString host = DefaultHost);

    // A host name, optionally with ":port"; anything else (a path, a query, blanks) falls back to
    // the default host rather than becoming part of the address.
    void SetHost(const QString &host);
    const QString &Host() const { return m_host; }

    QString SearchUrl(const QString &address) const;
    bool ShowAddressOnMap(const QString &address);
    bool OpenUrl(const QString &url);

    // RFC 3986 query value: the UTF-8 bytes, every one but A–Z a–z 0–9 - . _ ~ as %XX.
    static QString EncodeQueryValue(const QString &text);

private:
    IUrlOpener &m_opener;
    QString m_host;
};

} // namespace quorvan
