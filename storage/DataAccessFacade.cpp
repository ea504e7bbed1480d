#include "DataAccessFacade.h"

#include "PostgresDialect.h"
#include "Query.h"
#include "SQLiteDialect.h"
#include "StorageErrors.h"

#include <QLocale>

namespace quorvan {

qint64 GetVersionNumber(const IDBVersionPtr &version)
{
    if (!version) {
        return -1;
    }
    const QString text = QString::number(version->GetMajorVersion()) + QString::number(version->GetMinorVersion())
                         + QString::number(version->GetReleaseVersion()) + QString::number(version->GetBuildVersion());
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? number : -1;
}

bool CompareDBVersions(const IDBVersionPtr &expected, const IDBVersionPtr &found)
{
    if (!expected || !found) {
        return false;
    }
    if (expected->GetDBType() != -1 && found->GetDBType() != expected->GetDBType()) {
        return false;
    }
    return GetVersionNumber(found) >= GetVersionNumber(expected);
}

QString VersionText(const IDBVersionPtr &version)
{
    if (!version) {
        return QString();
    }
    return QStringLiteral("%1.%2.%3.%4.%5")
        .arg(version->GetDBType())
        .arg(version->GetMajorVersion())
        .arg(version->GetMinorVersion())
        .arg(version->GetReleaseVersion())
        .arg(version->GetBuildVersion());
}

QString DateToSQLText(bool dateOnly, TDateTime date)
{
    return TSQLiteDialect::DateText(dateOnly, date);
}

QString JoinFieldNames(const QStringList &names, const QString &prefix, const QString &separator, const QString &suffix)
{
    QStringList items;
    items.reserve(names.size());
    for (const QString &name : names) {
        items.append(prefix + name + suffix);
    }
    return items.join(separator);
}

QString BuildSelectSQL(const QString &tableName, const QStringList &fields)
{
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(JoinFieldNames(fields, QString(), QStringLiteral(", "), QString()), tableName);
}

QString BuildInsertSQL(const QString &tableName, const QStringList &fields)
{
    return QStringLiteral("INSERT INTO %1 (%2)\r\nVALUES (%3)")
        .arg(tableName, JoinFieldNames(fields, QString(), QStringLiteral(", "), QString()),
             JoinFieldNames(fields, QStringLiteral(":"), QStringLiteral(", "), QString()));
}

void SetParamValue(TQuery *query, const char *paramName, const TParamValue &value)
{
    if (!query) {
        return;
    }
    struct V {
        TQuery *q;
        const char *n;
        void operator()(qint64 v) const { q->BindInteger(n, v); }
        // The general text with a point, whatever the user's decimal separator is.
        void operator()(double v) const { q->BindRawText(n, QLocale::c().toString(v, 'g', 15)); }
        void operator()(Currency v) const { q->BindMoney(n, v); }
        void operator()(const QString &v) const { q->BindString(n, v); }
        void operator()(TDateParam v) const { q->BindDateTime(n, v.value); }
    };
    std::visit(V{query, paramName}, value);
}

void GetMonthBounds(int month, int year, TDateTime &first, TDateTime &last)
{
    const QDate start(year, month, 1);
    first = DateToDateTime(start);
    last = DateToDateTime(QDate(year, month, start.daysInMonth()));
}

bool TCustomSQLiteDataAccessFacade::ReadDBVersion(const TCustomDBVersionFieldNames &names,
                                                  const IDBVersionPtr &expected, IDBVersionPtr &reallyFound)
{
    reallyFound.reset();
    if (!expected) {
        return false;
    }
    auto read = [this, &names](const QStringList &fields, bool withType) -> IDBVersionPtr {
        TQuery query(Connection, {QStringLiteral("SELECT ") + fields.join(QStringLiteral(", "))
                                  + QStringLiteral(" FROM ") + names.TableName});
        if (!query.Next()) {
            return nullptr;
        }
        auto part = [&query](const QString &name) { return query.Value(name.toLatin1().constData()).AsInt(); };
        return std::make_shared<TDBVersionObject>(withType ? part(names.DBTypeField) : -1,
                                                  part(names.MajorVersionField), part(names.MinorVersionField),
                                                  part(names.ReleaseVersionField), part(names.BuildVersionField));
    };
    const QStringList versionFields{names.MajorVersionField, names.MinorVersionField, names.ReleaseVersionField,
                                    names.BuildVersionField};
    const TBusyTimeoutScope firstLook(Connection, VersionCheckBusyTimeoutMs);
    try {
        reallyFound = read(QStringList{names.DBTypeField} + versionFields, true);
    } catch (const EDatabaseBusy &) {
        throw;
    } catch (const std::exception &) {
        // Not a database of ours, no such table or column: simply not the version we need. A file
        // that records its version but not its type still shows the version, with type −1.
        try {
            reallyFound = read(versionFields, false);
        } catch (const EDatabaseBusy &) {
            throw;
        } catch (const std::exception &) {
            reallyFound.reset();
        }
    }
    if (!reallyFound) {
        return false;
    }
    return CompareDBVersions(expected, reallyFound);
}

bool TCustomTarnwickSQLiteDataAccessFacade::VerifyDBVersion(const IDBVersionPtr &expected, IDBVersionPtr &found)
{
    found.reset();
    const TCustomDBVersionFieldNames names{QStringLiteral("TarnwickVersion"), QStringLiteral("DBType"),
                                           QStringLiteral("MajorVersion"),    QStringLiteral("MinorVersion"),
                                           QStringLiteral("ReleaseVersion"),  QStringLiteral("BuildVersion")};
    return ReadDBVersion(names, expected, found);
}

void TDataAccessFacade::requireDebtor(int debtorId)
{
    if (!DebtorExists(debtorId)) {
        throw EDebtorNotExistsException(debtorId);
    }
}

void TDataAccessFacade::requireCredit(int creditId)
{
    if (!CreditExists(creditId)) {
        throw ECreditNotExistsException(creditId);
    }
}

void TDataAccessFacade::write(const QStringList &lines, const std::function<void(TQuery &)> &bind)
{
    retrying([&] {
        TTransaction transaction(Connection);
        {
            TQuery q(Connection, lines);
            bind(q);
            q.Exec();
        }
        transaction.commit();
    });
}

void TDataAccessFacade::retrying(const std::function<void()> &operation)
{
    RunRetrying(Connection, operation);
}

void RunRetrying(TConnection &connection, const std::function<void()> &operation)
{
    // Only the outermost operation runs again: inside a caller's transaction the caller's whole
    // work was lost, so the failure goes up to whoever began it.
    for (int attempt = 0;; ++attempt) {
        try {
            operation();
            return;
        } catch (const EDatabaseRetry &) {
            if (connection.transactionDepth() > 0 || attempt >= TPostgresDialect::Retries) {
                throw;
            }
        }
    }
}

int TDataAccessFacade::insert(const QStringList &lines, const std::function<void(TQuery &)> &bind)
{
    int id = 0;
    inTransaction([&] {
        write(lines, bind);
        id = GetLastInsertRowID();
    });
    return id;
}

void TDataAccessFacade::inTransaction(const std::function<void()> &work)
{
    retrying([&] {
        TTransaction transaction(Connection);
        work();
        transaction.commit();
    });
}

void TDataAccessFacade::deleteRows(const char *table, const char *keyColumn, int key)
{
    write({QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)),
           QStringLiteral("WHERE %1 = :%1").arg(QLatin1String(keyColumn))},
          [&](TQuery &q) { q.BindInteger(keyColumn, key); });
}

bool TDataAccessFacade::exists(const QStringList &lines, const char *param, int key)
{
    TQuery query(Connection, lines);
    query.BindInteger(param, key);
    return query.Next();
}

std::unique_ptr<TDataSet> TDataAccessFacade::open(const QStringList &lines, std::unique_ptr<TDataSet> dataSet)
{
    if (!dataSet) {
        dataSet = std::make_unique<TDataSet>(Connection, lines);
    }
    dataSet->Open();
    return dataSet;
}

} // namespace quorvan
