#include "Backup.h"
#include "DataAccessFacade.h"
#include "DatabaseCheck.h"
#include "DemoData.h"
#include "Exceptions.h"
#include "IndexingService.h"
#include "PaymentCommands.h"
#include "PenaltyCommands.h"
#include "ReportCommand.h"
#include "PostgresDialect.h"
#include "RegularFile.h"
#include "SQLiteDialect.h"
#include "SchemaScript.h"
#include "ServerCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QStringList>
#include <SQLiteCpp/Exception.h>
#include <cstdio>
#include <string>

namespace {

int usage()
{
    std::fputs("Использование:\n"
               "  quorvan-db create ФАЙЛ                 пустая база данных\n"
               "  quorvan-db demo ФАЙЛ [--debtors N] [--today ГГГГ-ММ-ДД]\n"
               "                                         демонстрационная база (200 должников)\n"
               "  quorvan-db check ФАЙЛ                  проверка версии, целостности и расчётных полей\n"
               "  quorvan-db index ФАЙЛ                  индексация просрочек сейчас; файл прежней сборки\n"
               "                                         сначала получает недостающие индексы (на большой\n"
               "                                         базе это минуты, лучше до начала рабочего дня)\n"
               "  quorvan-db backup ФАЙЛ [ПАПКА]         проверенная резервная копия (по умолчанию в папку\n"
               "                                         Backups рядом с файлом); печатает путь копии\n"
               "  quorvan-db restore КОПИЯ ФАЙЛ          замена файла проверенной копией; заменяемый файл\n"
               "                                         сохраняется в папке Backups рядом с ним\n"
               "  quorvan-db pay ФАЙЛ --credit КОД --amount СУММА [--ahead keep|lower|shorter]\n"
               "                 [--now \"ГГГГ-ММ-ДД ЧЧ:ММ\"]  платёж; печатает код, PaymentSum, AheadSum и пени\n"
               "  quorvan-db reverse ФАЙЛ --payment КОД --reason ТЕКСТ [--now ...]\n"
               "                                         отмена последнего платежа по кредиту\n"
               "  quorvan-db respite ФАЙЛ --credit КОД --row КОД_СТРОКИ [--now ...]\n"
               "                                         отсрочка на месяц по строке графика, срок которой\n"
               "                                         не прошёл (не последней)\n"
               "  quorvan-db penalty ФАЙЛ --credit КОД [--now \"ГГГГ-ММ-ДД ЧЧ:ММ\"]\n"
               "                                         пени по дням: дата, просрочено, пени за день, итог\n"
               "  quorvan-db waive ФАЙЛ --credit КОД --amount СУММА --reason ТЕКСТ\n"
               "                                         списание неоплаченных пеней\n"
               "  quorvan-db report ФАЙЛ ОТЧЁТ [--credit N] [--payment N] [--debtor N] [--date ГГГГ-ММ-ДД]\n"
               "             [--month ГГГГ-ММ] [--now \"ГГГГ-ММ-ДД ЧЧ:ММ\"] --pdf РЕЗУЛЬТАТ.pdf\n"
               "                                         отчёт в PDF без окна; ОТЧЁТ — одно из:\n"
               "                                         DebtorsForDateReport AllInsolventReport\n"
               "                                         PaymentsForDateReport Statistics MonthForecastReport\n"
               "                                         AheadStatement RespiteStatement\n"
               "                                         CreditPaymentGraphReport PaymentHistoryReport\n"
               "                                         PaymentReport; заявлениям --credit N называет договор,\n"
               "                                         когда у должника их несколько\n"
               "  quorvan-db migrate ФАЙЛ postgresql://пользователь@сервер:порт/база\n"
               "                                         перенос проверенного файла в новую базу на сервере\n"
               "Код выхода 3 у pay и reverse: платёж (или его отмена) сохранён, не удалась только индексация\n"
               "просрочек после него; повторять платёж не нужно.\n"
               "Вместо ФАЙЛА команды create, demo, check, pay, reverse, report, backup и restore принимают\n"
               "строку подключения к серверу postgresql://пользователь@сервер:порт/база?sslmode=...\n"
               "(пароль не пишется в строку: он берётся из файла паролей ~/.pgpass или PGPASSFILE).\n",
               stderr);
    return 2;
}

void say(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputs("\n", stdout);
}

void complain(const QString &text)
{
    // The messages are written with Windows line ends for the message boxes.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fputs(shown.toUtf8().constData(), stderr);
    std::fputs("\n", stderr);
}

} // namespace

namespace {

// Reports measure and draw text with real fonts, which needs the GUI side of Qt but never a
// screen: without a chosen platform the tool draws off-screen.
int runReport(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    // As the program does: dates and amounts in Russian forms when the workstation sets no locale.
    if (QLocale::system().language() == QLocale::C) {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    try {
        return quorvan::RunReportCommand(app.arguments().mid(2));
    } catch (const quorvan::Exception &e) {
        complain(e.message());
    } catch (const std::exception &e) {
        complain(QString::fromUtf8(e.what()));
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::string(argv[1]) == "report") {
        return runReport(argc, argv);
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        return usage();
    }
    const QString command = args.at(0);
    const QString file = args.at(1);
    const QString shown = quorvan::TPostgresDialect::WithoutPassword(file);
    const bool onServer = quorvan::TPostgresDialect::IsConnectionText(file);
    // The system says "no such file" of a path it cannot take; the user is told why instead.
    for (const QString &path : args.mid(1, 2)) {
        const QString tooLong = quorvan::TPostgresDialect::IsConnectionText(path) ? QString()
                                                                                 : quorvan::PathTooLongProblem(path);
        if (!tooLong.isEmpty()) {
            complain(tooLong);
            return 1;
        }
    }
    try {
        if (command == QLatin1String("create") && args.size() == 2) {
            quorvan::CreateEmptyDatabase(file);
            say(QStringLiteral("Создана пустая база данных %1").arg(shown));
            return 0;
        }
        if (command == QLatin1String("migrate") && args.size() == 3) {
            quorvan::MigrateToServer(file, args.at(2), [](const QString &line) {
                say(line);
                std::fflush(stdout);
            });
            return 0;
        }
        if (onServer && command == QLatin1String("backup") && (args.size() == 2 || args.size() == 3)) {
            const QString folder = args.size() == 3 ? args.at(2) : QStringLiteral("Backups");
            say(quorvan::BackupServerDatabase(file, folder));
            return 0;
        }
        if (command == QLatin1String("restore") && args.size() == 3
            && quorvan::TPostgresDialect::IsConnectionText(args.at(2))) {
            quorvan::RestoreServerDatabase(file, args.at(2));
            say(QStringLiteral("База данных %1 восстановлена из копии %2")
                    .arg(quorvan::TPostgresDialect::WithoutPassword(args.at(2)), file));
            return 0;
        }
        if (command == QLatin1String("demo")) {
            quorvan::DemoOptions options;
            for (int i = 2; i < args.size(); ++i) {
                if (args.at(i) == QLatin1String("--debtors") && i + 1 < args.size()) {
                    bool ok = false;
                    options.debtors = args.at(++i).toInt(&ok);
                    if (!ok || options.debtors < 0) {
                        return usage();
                    }
                } else if (args.at(i) == QLatin1String("--today") && i + 1 < args.size()) {
                    options.today = QDate::fromString(args.at(++i), Qt::ISODate);
                    if (!options.today.isValid()) {
                        return usage();
                    }
                } else {
                    return usage();
                }
            }
            quorvan::CreateDemoDatabase(file, options);
            say(QStringLiteral("Создана демонстрационная база данных %1 (%2 должников)").arg(shown, QString::number(options.debtors)));
            return 0;
        }
        if (quorvan::IsPenaltyCommand(command)) {
            return quorvan::RunPenaltyCommand(args);
        }
        if (command == QLatin1String("pay") || command == QLatin1String("reverse")
            || command == QLatin1String("respite")) {
            QString out, err;
            const int code = quorvan::RunPaymentCommand(args, out, err);
            if (!out.isEmpty()) {
                say(out);
            }
            if (!err.isEmpty()) {
                complain(err);
            }
            return code == 2 && err.isEmpty() ? usage() : code;
        }
        if (command == QLatin1String("backup") && (args.size() == 2 || args.size() == 3)) {
            const QString folder = args.size() == 3 ? args.at(2) : quorvan::TBackupManager::DefaultFolder(file);
            say(quorvan::TBackupManager::MakeBackup(file, folder));
            return 0;
        }
        if (command == QLatin1String("restore") && args.size() == 3) {
            const QString target = args.at(2);
            const QString kept = quorvan::TBackupManager::RestoreBackup(file, target);
            say(QStringLiteral("База данных %1 восстановлена из копии %2").arg(target, file));
            if (!kept.isEmpty()) {
                say(QStringLiteral("Прежнее состояние сохранено в %1").arg(kept));
            }
            return 0;
        }
        if (command == QLatin1String("index") && args.size() == 2) {
            quorvan::TDataAccessFacade facade;
            facade.Connection.Open(file);
            quorvan::IDBVersionPtr found;
            if (!facade.VerifyDBVersion(quorvan::RequiredDBVersion(), found)) {
                complain(QStringLiteral("%1 не является базой данных Кворвана нужной версии.").arg(shown));
                return 1;
            }
            // On a server this also brings an earlier revision of its schema up to date.
            quorvan::TIndexingService(facade).Run();
            say(QStringLiteral("Просрочки в %1 проиндексированы").arg(shown));
            return 0;
        }
        if (command == QLatin1String("check") && args.size() == 2) {
            const QStringList problems = quorvan::CheckDatabase(file);
            if (problems.isEmpty()) {
                say(QStringLiteral("%1: ошибок не найдено").arg(shown));
                return 0;
            }
            complain(QStringLiteral("%1: найдены ошибки (%2):").arg(shown, QString::number(problems.size())));
            for (const QString &p : problems) {
                complain(QStringLiteral("  ") + p);
            }
            return 1;
        }
    } catch (const quorvan::Exception &e) {
        complain(e.message());
        return 1;
    } catch (const SQLite::Exception &e) {
        complain(quorvan::TSQLiteDialect::DescribeError(e.getExtendedErrorCode(), QString::fromUtf8(e.what())));
        return 1;
    } catch (const std::exception &e) {
        complain(QString::fromUtf8(e.what()));
        return 1;
    }
    return usage();
}
