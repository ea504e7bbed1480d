// What the server says when something fails, in the user's words, and the password file.
#include "PostgresDialect.h"

#include "ConnectionTarget.h"
#include "PgClient.h"
#include "RegularFile.h"
#include "StorageErrors.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace quorvan {

namespace {

QString detail(const QString &what, const QString &serverText)
{
    return what + QStringLiteral("\r\nПодробности: ") + serverText.trimmed();
}

} // namespace

QString TPostgresDialect::DescribeError(const std::string &sqlState, const QString &serverText)
{
    const std::string cls = sqlState.substr(0, 2);
    QString what;
    if (sqlState == "40P01" || sqlState == "40001") {
        what = QStringLiteral("Другая рабочая станция одновременно изменяла те же данные; изменение не сохранено. "
                              "Повторите действие.");
    } else if (sqlState == "55P03") {
        what = QStringLiteral("База данных занята: другая рабочая станция сейчас записывает в неё. "
                              "Повторите действие немного позже.");
    } else if (sqlState == "57014") {
        what = QStringLiteral("Сервер базы данных не выполнил запрос за отведённое время. Повторите действие "
                              "немного позже.");
    } else if (cls == "23") {
        what = QStringLiteral("База данных отклонила изменение: оно нарушило бы её правила целостности.");
    } else if (sqlState == "42P01" || sqlState == "42703" || sqlState == "42883") {
        what = QStringLiteral("В базе данных нет нужной таблицы или поля: вероятно, это база данных другой "
                              "программы или другой версии. Выберите базу данных программы.");
    } else if (cls == "08" || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03") {
        what = QStringLiteral("Связь с сервером базы данных прервана. Проверьте сеть и работу сервера и повторите "
                              "действие.");
    } else if (cls == "28") {
        what = QStringLiteral("Сервер базы данных отклонил имя пользователя или пароль.");
    } else if (sqlState == "3D000") {
        what = QStringLiteral("На сервере нет такой базы данных. Проверьте её имя.");
    } else if (sqlState == "42501") {
        what = QStringLiteral("Нет прав на это действие в базе данных на сервере. Обратитесь к администратору "
                              "сервера.");
    } else if (sqlState == "25006") {
        what = QStringLiteral("База данных на сервере доступна только для чтения.");
    } else if (sqlState == "53100") {
        what = QStringLiteral("На сервере базы данных не хватает места на диске. Обратитесь к администратору "
                              "сервера.");
    } else if (cls == "53") {
        what = QStringLiteral("Серверу базы данных не хватает ресурсов. Повторите действие немного позже.");
    } else if (cls == "22") {
        what = QStringLiteral("Сервер базы данных не принял значение.");
    } else {
        what = QStringLiteral("Ошибка базы данных.");
    }
    return detail(what, serverText);
}

void TPostgresDialect::Raise(const TPgFailure &failure, const QString &context)
{
    const QString serverText = QString::fromUtf8(failure.Message.c_str());
    std::string state = failure.SqlState;
    if (failure.ConnectionLost && state.empty()) {
        state = "08006";
    }
    QString message = DescribeError(state, serverText);
    if (!context.isEmpty()) {
        message = context + QStringLiteral("\r\n") + message;
    }
    if (state == "40P01" || state == "40001") {
        throw EDatabaseRetry(message);
    }
    if (state == "55P03" || state == "57014") {
        throw EDatabaseBusy(message);
    }
    throw EDatabaseError(message);
}

QString TPostgresDialect::DescribeConnectFailure(const QString &libpqText, const QString &target)
{
    const QString t = libpqText;
    QString what;
    if (t.contains(QLatin1String("password authentication failed")) || t.contains(QLatin1String("no password supplied"))
        || t.contains(QLatin1String("password is required"))) {
        what = QStringLiteral("Сервер отклонил пароль пользователя. Проверьте имя пользователя и пароль.");
    } else if (t.contains(QLatin1String("database \"")) && t.contains(QLatin1String("does not exist"))) {
        what = QStringLiteral("На сервере нет базы данных \"%1\". Проверьте её имя или создайте её.")
                   .arg(TConnectionTarget::Parse(target).DatabaseName());
    } else if (t.contains(QLatin1String("Connection refused"))) {
        what = QStringLiteral("Сервер базы данных отказал в подключении: по этому адресу и порту он не принимает "
                              "подключения. Проверьте адрес и порт и запущен ли сервер.");
    } else if (t.contains(QLatin1String("no pg_hba.conf entry")) || t.contains(QLatin1String("role \""))
               || t.contains(QLatin1String("permission denied"))) {
        what = QStringLiteral("Сервер базы данных не разрешает этому пользователю подключаться с этого компьютера. "
                              "Обратитесь к администратору сервера.");
    } else if (t.contains(QLatin1String("SSL"), Qt::CaseInsensitive)) {
        what = QStringLiteral("Не удалось установить защищённое (SSL) соединение с сервером базы данных. Проверьте "
                              "настройку SSL.");
    } else if (t.contains(QLatin1String("could not translate host name"))
               || t.contains(QLatin1String("timeout expired")) || t.contains(QLatin1String("No route to host"))
               || t.contains(QLatin1String("unreachable")) || t.contains(QLatin1String("No such file or directory"))) {
        what = QStringLiteral("Сервер базы данных недоступен. Проверьте его адрес, сеть и запущен ли сервер.");
    } else if (t.contains(QLatin1String("the database system is"))) {
        what = QStringLiteral("Сервер базы данных запускается или останавливается. Повторите подключение немного "
                              "позже.");
    } else {
        what = QStringLiteral("Не удалось подключиться к серверу базы данных.");
    }
    return detail(what, t);
}

bool TPostgresDialect::IsPasswordRefusal(const QString &libpqText)
{
    return libpqText.contains(QLatin1String("password authentication failed"))
           || libpqText.contains(QLatin1String("no password supplied"))
           || libpqText.contains(QLatin1String("password is required"));
}

void TPostgresDialect::RememberPassword(const QString &target, const QString &password)
{
    const auto options = TPgConnection::ParseConnectionText(TConnectionTarget::Parse(target).Text().toStdString());
    auto field = [&options](const char *key, const char *fallback) {
        const auto found = options.find(key);
        QString value = found == options.end() || found->second.empty() ? QString::fromLatin1(fallback)
                                                                        : QString::fromStdString(found->second);
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
        return value;
    };
    QString secret = password;
    secret.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
    const QString line =
        QStringList{field("host", "localhost"), field("port", "5432"), field("dbname", "*"), field("user", "*"), secret}
            .join(QLatin1Char(':'));
    QString path = QString::fromLocal8Bit(qgetenv("PGPASSFILE"));
    if (path.isEmpty()) {
        path = QDir::homePath() + QStringLiteral("/.pgpass");
    }
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) {
        throw Exception(
            QStringLiteral("Не удалось запомнить пароль в файле %1: %2").arg(path, FileFailureReason(file)));
    }
    // libpq ignores a password file others can read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((line + QLatin1Char('\n')).toUtf8());
}

QString TPostgresDialect::OldServerMessage(int serverVersion)
{
    return QStringLiteral("Сервер базы данных слишком старый (версия %1.%2). Нужна версия 13 или новее.")
        .arg(serverVersion / 10000)
        .arg(serverVersion % 10000);
}

} // namespace quorvan
