#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace quorvan {

// Every failure the user may see travels as an exception carrying its Russian message;
// the application's error box shows message() as it stands.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Silent cancellation: ends an operation without an error box.
class EAbort : public Exception {
public:
    EAbort() : Exception(QString()) {}
};

} // namespace quorvan
