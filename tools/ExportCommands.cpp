#include "ExportCommands.h"
#include "ConnectionTarget.h"

#include "DataAccessFacade.h"
#include "Exceptions.h"
#include "ExportService.h"
#include "OutputFile.h"
#include "TableExportQueries.h"

#include <QFileInfo>

namespace quorvan {

namespace {

// The database's own files are never an export's target, whatever the name typed.
QString targetProblem(const QString &database, const QString &output)
{
    if (!TConnectionTarget::Parse(database).IsServer()) {
        const QString base = QFileInfo(database).absoluteFilePath();
        const QString target = QFileInfo(output).absoluteFilePath();
        for (const char *companion : {"", "-wal", "-shm", "-journal"}) {
            const QString taken = base + QLatin1String(companion);
            if (target == taken
                || (QFileInfo::exists(target)
                    && QFileInfo(target).canonicalFilePath() == QFileInfo(taken).canonicalFilePath())) {
                return QStringLiteral(
                           "Файл результата «%1» — это файл базы данных; таблица поверх него не записывается. "
                           "Укажите другое имя файла.")
                    .arg(output);
            }
        }
    }
    return report::TOutputFile::Problem(output);
}

} // namespace

int RunExportCommand(const QStringList &args, QString &out, QString &err)
{
    if (args.size() != 5) {
        err = QStringLiteral("Использование: quorvan-db export ФАЙЛ %1 --xlsx РЕЗУЛЬТАТ.xlsx (или --csv РЕЗУЛЬТАТ.csv)")
                  .arg(TTableExportQueries::Tables().join(u'|'));
        return 2;
    }
    const QString file = args.at(1);
    const QString table = args.at(2);
    const QString option = args.at(3);
    const QString output = args.at(4);
    if (!TTableExportQueries::Tables().contains(table)) {
        err = QStringLiteral("Неизвестная таблица %1. Известны: %2.")
                  .arg(table, TTableExportQueries::Tables().join(QStringLiteral(", ")));
        return 2;
    }
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (option != QLatin1String("--xlsx") && option != QLatin1String("--csv")) {
        err = QStringLiteral("Неизвестный параметр %1: укажите --xlsx или --csv.").arg(option);
        return 2;
    }
    const QString refused = targetProblem(file, output);
    if (!refused.isEmpty()) {
        err = refused;
        return 2;
    }
    if (suffix != option.mid(2)) {
        err = QStringLiteral("Имя файла результата «%1» должно оканчиваться на .%2.").arg(output, option.mid(2));
        return 2;
    }
    TDataAccessFacade facade;
    facade.Connection.Open(file);
    IDBVersionPtr found;
    if (!facade.VerifyDBVersion(RequiredDBVersion(), found)) {
        err = QStringLiteral("%1 не является базой данных Кворвана нужной версии.")
                  .arg(TConnectionTarget::Parse(file).Text());
        return 1;
    }
    const qint64 rows = TExportService(facade).ExportTable(table, output);
    out = QStringLiteral("Таблица %1 (%2 строк) записана в %3").arg(table).arg(rows).arg(output);
    return 0;
}

} // namespace quorvan
