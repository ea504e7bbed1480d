/*
 * Tells a server's connection text from a file path and keeps the password apart from the text
 * that is shown and stored. Server texts are cut into raw, still percent-encoded parts, edited
 * there and joined again, so untouched parts keep their spelling. Parse is the common entry:
 * Server builds a text from separate fields and hands it over, while DatabaseName and WithDatabase
 * work on the text Parse has left.
 */
#include "ConnectionTarget.h"

#include "PgClient.h"

#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace quorvan {

namespace {

bool isServerText(const QString &text)
{
    const QString t = text.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// The parts of a "postgresql://[user[:password]@][host][:port][/database][?key=value&…]" text.
struct TUriParts {
    QString Scheme;    // "postgresql://"
    QString UserInfo;  // "user:password"
    QString Hosts;     // "host:port"
    QString Path;      // "database", percent-encoded
    QStringList Query; // "key=value"
    bool HasPath = false;

    // Expects a text containing "://", which isServerText has established for the callers here.
    // After the scheme, u:p@h:5432/db?sslmode=require gives UserInfo "u:p", Hosts "h:5432", Path
    // "db" and one Query item.
    static TUriParts Split(const QString &target)
    {
        TUriParts parts;
        QString rest = target.trimmed();
        const int schemeEnd = rest.indexOf(QLatin1String("://"));
        parts.Scheme = rest.left(schemeEnd + 3);
        rest = rest.mid(schemeEnd + 3);
        // The query is cut off first, because its values may contain "/" or "@" that would mislead
        // the searches below.
        const int q = rest.indexOf(QLatin1Char('?'));
        if (q >= 0) {
            parts.Query = rest.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
            rest = rest.left(q);
        }
        const int slash = rest.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            // Keeps "h/" distinct from "h", so that Join puts back a slash with nothing after it.
            parts.HasPath = true;
            parts.Path = rest.mid(slash + 1);
            rest = rest.left(slash);
        }
        // The last "@" is taken, so an unescaped one inside the user part stays there.
        const int at = rest.lastIndexOf(QLatin1Char('@'));
        if (at >= 0) {
            parts.UserInfo = rest.left(at);
            rest = rest.mid(at + 1);
        }
        parts.Hosts = rest;
        return parts;
    }
    QString Join() const
    {
        QString text = Scheme;
        if (!UserInfo.isEmpty()) {
            text += UserInfo + QLatin1Char('@');
        }
        text += Hosts;
        if (HasPath) {
            text += QLatin1Char('/') + Path;
        }
        if (!Query.isEmpty()) {
            text += QLatin1Char('?') + Query.join(QLatin1Char('&'));
        }
        return text;
    }
    void RemoveParam(const QString &key)
    {
        // The "=" belongs to the prefix, so removing "dbname" leaves an item such as "dbname2=x"
        // alone. Every item with the key goes, not just the first.
        const QString prefix = key + QLatin1Char('=');
        Query.erase(std::remove_if(Query.begin(), Query.end(),
                                   [&prefix](const QString &item) { return item.startsWith(prefix); }),
                    Query.end());
    }
    QString Param(const QString &key) const
    {
        const QString prefix = key + QLatin1Char('=');
        for (const QString &item : Query) {
            if (item.startsWith(prefix)) {
                return QUrl::fromPercentEncoding(item.mid(prefix.size()).toUtf8());
            }
        }
        // An absent key and an empty value look the same to the caller.
        return QString();
    }
};

QString encoded(const QString &part)
{
    // Outer spaces are dropped and reserved characters escaped: " a/b " becomes "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(part.trimmed()));
}

} // namespace

TConnectionTarget TConnectionTarget::Parse(const QString &text)
{
    TConnectionTarget target;
    target.m_server = isServerText(text);
    if (!target.m_server) {
        // A file path is kept exactly as given, outer spaces included, since they may be part of
        // the name.
        target.m_text = text;
        return target;
    }
    // The driver's own reading of the text decides what the password is (percent-decoded, from
    // the user part or a "password=" option).
    const auto options = TPgConnection::ParseConnectionText(text.trimmed().toStdString());
    const auto found = options.find("password");
    if (found != options.end()) {
        target.m_password = QString::fromStdString(found->second);
    }
    TUriParts parts = TUriParts::Split(text);
    // Cuts at the first colon: "u:p" leaves "u". For ":p" nothing is left, and Join then omits the
    // "@" as well.
    const int colon = parts.UserInfo.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        parts.UserInfo = parts.UserInfo.left(colon);
    }
    parts.RemoveParam(QStringLiteral("password"));
    target.m_text = parts.Join();
    return target;
}

TConnectionTarget TConnectionTarget::Server(const TServerAddress &address)
{
    // Each part percent-encoded: a name with "@", "/" or "?" stays one part of the text.
    QString text = QStringLiteral("postgresql://");
    if (!address.User.trimmed().isEmpty()) {
        text += encoded(address.User) + QLatin1Char('@');
    }
    text += encoded(address.Host);
    if (!address.Port.trimmed().isEmpty()) {
        text += QLatin1Char(':') + address.Port.trimmed();
    }
    text += QLatin1Char('/') + encoded(address.Database);
    // The mode is written out either way, so the choice doesn't fall to the driver's default.
    text += address.RequireSsl ? QStringLiteral("?sslmode=require") : QStringLiteral("?sslmode=prefer");
    // Going through Parse gives the result the same form as a typed text.
    return Parse(text);
}

QString TConnectionTarget::DatabaseName() const
{
    if (!m_server) {
        return QString();
    }
    const TUriParts parts = TUriParts::Split(m_text);
    const QString named = parts.Param(QStringLiteral("dbname"));
    // A "dbname" option takes precedence over the path: "h/a?dbname=b" yields "b".
    if (!named.isEmpty()) {
        return named;
    }
    return QUrl::fromPercentEncoding(parts.Path.toUtf8());
}

TConnectionTarget TConnectionTarget::WithDatabase(const QString &database) const
{
    if (!m_server) {
        return *this;
    }
    TUriParts parts = TUriParts::Split(m_text);
    // The option would override the new path in DatabaseName, so it has to go. For "c d",
    // "h/a?dbname=b&sslmode=require" becomes "h/c%20d?sslmode=require".
    parts.RemoveParam(QStringLiteral("dbname"));
    parts.HasPath = true;
    parts.Path = QString::fromLatin1(QUrl::toPercentEncoding(database));
    // Copying the whole target carries the password along; only the text is replaced.
    TConnectionTarget other = *this;
    other.m_text = parts.Join();
    return other;
}

} // namespace quorvan
