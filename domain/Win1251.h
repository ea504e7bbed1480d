#pragma once

#include <QByteArray>
#include <QString>

namespace quorvan {

// The single-byte code page of every stored text. Our own table: the platform's converters do
// not all know it, and a character it cannot hold must be refused, never replaced.
class Win1251 {
public:
    static QString decode(const QByteArray &bytes);
    // Index of the first character that has no byte in the code page, or −1.
    static int firstUnencodable(const QString &text);
    // Precondition: firstUnencodable(text) == −1; anything else becomes '?'.
    static QByteArray encode(const QString &text);
};

} // namespace quorvan
