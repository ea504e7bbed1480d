#include "ImportCommands.h"
#include "ConnectionTarget.h"
#include "UserCommands.h"

#include "DataAccessFacade.h"
#include "Exceptions.h"
#include "ImportService.h"

#include <QLocale>
#include <cstdio>

namespace quorvan {

namespace {

void print(FILE *to, const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), to);
}

} // namespace

int RunImportCommand(const QStringList &args)
{
    const bool dryRun = args.size() == 4 && args.at(3) == QLatin1String("--dry-run");
    if (args.size() != 3 && !dryRun) {
        print(stderr, QStringLiteral("Использование: quorvan-db import ФАЙЛ ТАБЛИЦА.csv|ТАБЛИЦА.xlsx [--dry-run]"));
        return 2;
    }
    const QString file = args.at(1);
    TDataAccessFacade facade;
    facade.Connection.Open(file);
    IDBVersionPtr found;
    if (!facade.VerifyDBVersion(RequiredDBVersion(), found)) {
        print(stderr, QStringLiteral("%1 не является базой данных Кворвана нужной версии.")
                          .arg(TConnectionTarget::Parse(file).Text()));
        return 1;
    }
    TImportService service(facade, ToolActor());
    const TDateTime now = Clock::Now();
    TImportPlan plan = service.CheckFile(args.at(2), now);
    if (!plan.FileProblem.isEmpty()) {
        print(stderr, plan.FileProblem);
        return 1;
    }
    for (const TImportRow &row : plan.Rows) {
        if (!row.Problem.isEmpty()) {
            print(stdout, QStringLiteral("строка %1: %2").arg(row.Line).arg(row.Problem));
        }
    }
    const int skipped = static_cast<int>(plan.Rows.size()) - plan.ValidCount();
    if (dryRun) {
        print(stdout,
              QStringLiteral("imported %1, skipped %2 (dry run, nothing written)").arg(plan.ValidCount()).arg(skipped));
        return 0;
    }
    const TImportResult result = service.Import(plan, now);
    print(stdout, QStringLiteral("imported %1, skipped %2").arg(result.Imported).arg(result.Skipped));
    return 0;
}

} // namespace quorvan
