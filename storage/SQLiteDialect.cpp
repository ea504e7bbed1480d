#include "SQLiteDialect.h"

#include "FieldValue.h"
#include "RussianOrder.h"
#include "StorageErrors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <thread>

namespace quorvan {

const TSQLiteDialect &TSQLiteDialect::Instance()
{
    static const TSQLiteDialect dialect;
    return dialect;
}

QString TSQLiteDialect::DateText(bool dateOnly, TDateTime date)
{
    return DateTimeToStoredText(dateOnly ? DateOf(date) : date);
}

namespace {

int compareRussian(void *, int leftSize, const void *left, int rightSize, const void *right)
{
    return CompareRussian(std::string_view(static_cast<const char *>(left), static_cast<size_t>(leftSize)),
                          std::string_view(static_cast<const char *>(right), static_cast<size_t>(rightSize)));
}

} // namespace

void TSQLiteDialect::RegisterCollations(SQLite::Database &db)
{
    // Texts are stored as Windows-1251 bytes, which SQLite takes for UTF-8 without looking; the
    // collation gets them as they are.
    sqlite3_create_collation_v2(db.getHandle(), "RUSSIAN", SQLITE_UTF8, nullptr, compareRussian, nullptr);
}

void TSQLiteDialect::TuneConnection(SQLite::Database &db)
{
    db.exec("PRAGMA cache_size = -65536");
}

void TSQLiteDialect::TuneBulkLoad(SQLite::Database &db)
{
    db.exec("PRAGMA synchronous = OFF");
    db.exec("PRAGMA cache_size = -200000");
    // One writer holds the file for the whole load, so it need not look at the lock or at a journal
    // file before every statement; the journal stays in memory (a failed load deletes the file).
    db.exec("PRAGMA locking_mode = EXCLUSIVE");
    db.exec("PRAGMA journal_mode = MEMORY");
    // Indexes built from the loaded tables sort on every core.
    const unsigned cores = std::max(1U, std::min(8U, std::thread::hardware_concurrency()));
    db.exec("PRAGMA threads = " + std::to_string(cores));
}

void TSQLiteDialect::RefreshStatistics(SQLite::Database &db)
{
    db.exec("ANALYZE");
}

QStringList TSQLiteDialect::IntegrityProblems(SQLite::Database &db)
{
    QStringList problems;
    SQLite::Statement integrity(db, "PRAGMA integrity_check");
    while (integrity.executeStep()) {
        const std::string line = integrity.getColumn(0).getString();
        if (line != "ok") {
            problems << QString::fromStdString(line);
        }
    }
    return problems;
}

QStringList TSQLiteDialect::QuickCheckProblems(SQLite::Database &db)
{
    QStringList problems;
    SQLite::Statement check(db, "PRAGMA quick_check");
    while (check.executeStep()) {
        const std::string line = check.getColumn(0).getString();
        if (line != "ok") {
            problems << QString::fromStdString(line);
        }
    }
    return problems;
}

void TSQLiteDialect::WriteConsistentCopy(SQLite::Database &db, const QString &targetFile)
{
    // The file's pages as they are, in one step under one read lock: a copy of one moment, without
    // the rebuild of every table and index a VACUUM INTO makes.
    SQLite::Database target(targetFile.toUtf8().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    sqlite3_backup *backup = sqlite3_backup_init(target.getHandle(), "main", db.getHandle(), "main");
    if (!backup) {
        throw SQLite::Exception(target.getHandle(), sqlite3_errcode(target.getHandle()));
    }
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        throw SQLite::Exception(target.getHandle(), sqlite3_errcode(target.getHandle()));
    }
}

bool TSQLiteDialect::IsBusy(int errorCode)
{
    const int primary = errorCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString TSQLiteDialect::DescribeError(int errorCode, const QString &engineText)
{
    QString what;
    switch (errorCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        what = QStringLiteral("База данных занята: другая рабочая станция или программа сейчас записывает в неё. "
                              "Повторите действие немного позже.");
        break;
    case SQLITE_READONLY:
        what = QStringLiteral("База данных доступна только для чтения. Проверьте права на файл базы данных и "
                              "его папку.");
        break;
    case SQLITE_CANTOPEN:
        what = QStringLiteral("Файл базы данных не найден или к нему нет доступа. Проверьте путь к файлу и права "
                              "на него.");
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        what = QStringLiteral("Нет доступа к базе данных. Проверьте права на файл базы данных.");
        break;
    case SQLITE_NOTADB:
        what = QStringLiteral("Файл не является базой данных. Выберите файл базы данных программы.");
        break;
    case SQLITE_CORRUPT:
        what = QStringLiteral("Файл базы данных повреждён. Восстановите базу данных из резервной копии.");
        break;
    case SQLITE_FULL:
        what = QStringLiteral("На диске не хватает места для записи в базу данных. Освободите место и повторите "
                              "действие.");
        break;
    case SQLITE_IOERR:
        what = QStringLiteral("Ошибка чтения или записи файла базы данных. Проверьте диск или сетевое подключение "
                              "и повторите действие.");
        break;
    case SQLITE_NOMEM:
        what = QStringLiteral("Не хватает памяти для работы с базой данных. Закройте другие программы и повторите "
                              "действие.");
        break;
    case SQLITE_CONSTRAINT:
        what = QStringLiteral("База данных отклонила изменение: оно нарушило бы её правила целостности.");
        break;
    default:
        if (engineText.startsWith(QLatin1String("no such table"))
            || engineText.startsWith(QLatin1String("no such column"))
            || engineText.contains(QLatin1String("has no column"))) {
            what = QStringLiteral("В базе данных нет нужной таблицы или поля: вероятно, это база данных другой "
                                  "программы или другой версии. Выберите базу данных программы.");
        } else {
            what = QStringLiteral("Ошибка базы данных.");
        }
        break;
    }
    return what + QStringLiteral("\r\nПодробности: ") + engineText;
}

void TSQLiteDialect::Raise(const SQLite::Exception &e, const QString &context)
{
    const int code = e.getExtendedErrorCode();
    QString message = DescribeError(code, QString::fromUtf8(e.what()));
    if (!context.isEmpty()) {
        message = context + QStringLiteral("\r\n") + message;
    }
    if (IsBusy(code)) {
        throw EDatabaseBusy(message);
    }
    throw EDatabaseError(message);
}

QString DescribeStorageFailure(const std::exception &e)
{
    if (const auto *engine = dynamic_cast<const SQLite::Exception *>(&e)) {
        return TSQLiteDialect::DescribeError(engine->getExtendedErrorCode(), QString::fromUtf8(engine->what()));
    }
    return QString::fromUtf8(e.what());
}

} // namespace quorvan
