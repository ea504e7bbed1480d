#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace report {

// The engine's one failure type: a Russian message meant to be shown to the user as it stands.
class EReportError : public std::exception {
public:
    explicit EReportError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace report
