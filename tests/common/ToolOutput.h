#pragma once

#include <QByteArray>
#include <QString>

namespace quorvan::test {

// What a program run by a test printed, as text with one kind of line end: on Windows the C
// library's text streams end every line with CR LF.
inline QString ToolText(const QByteArray &printed)
{
    QString text = QString::fromUtf8(printed);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace quorvan::test
