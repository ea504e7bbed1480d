#pragma once

#include <QString>

namespace quorvan {

// A server database as a person names it in the connection dialog.
struct TServerAddress {
    QString Host;
    QString Port; // empty: the server's usual port
    QString Database;
    QString User;
    bool RequireSsl = false;
};

// What a connection names: a database file, or a database on a server ("postgresql://…" or
// "postgres://…"). It is read from and written to the one text that the settings, the recent list
// and the command line keep. A password typed into a server's text is taken out on reading, so
// the text never holds one.
class TConnectionTarget {
public:
    TConnectionTarget() = default;
    static TConnectionTarget Parse(const QString &text);
    static TConnectionTarget Server(const TServerAddress &address);

    bool IsEmpty() const { return m_text.trimmed().isEmpty(); }
    bool IsServer() const { return m_server; }
    // The file's path, or the server's text without a password: what may be shown and stored.
    const QString &Text() const { return m_text; }
    // The password that was written into the parsed text; empty otherwise.
    const QString &Password() const { return m_password; }
    // The server database's name; empty for a file.
    QString DatabaseName() const;
    // Another database of the same server, reached the same way.
    TConnectionTarget WithDatabase(const QString &database) const;

    friend bool operator==(const TConnectionTarget &a, const TConnectionTarget &b)
    {
        return a.m_server == b.m_server && a.m_text == b.m_text;
    }

private:
    QString m_text;
    QString m_password;
    bool m_server = false;
};

} // namespace quorvan
