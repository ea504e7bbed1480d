#include "Query.h"

#include "Connection.h"
#include "SQLiteDialect.h"
#include "ExtendedReal.h"
#include "StorageErrors.h"
#include "Win1251.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <cstring>

namespace quorvan {

namespace {

constexpr int kMaxTextLength = TQuery::MaxTextLength;

[[noreturn]] void rethrow(const SQLite::Exception &e)
{
    TSQLiteDialect::Raise(e);
}

} // namespace

QString ColumnCaption(const char *columnName)
{
    static const struct {
        const char *column;
        const char *caption;
    } captions[] = {
        {"Name", "Имя"},
        {"Surname", "Фамилия"},
        {"PatronymicName", "Отчество"},
        {"Telephone", "Телефон"},
        {"PostCode", "Индекс"},
        {"Region", "Область"},
        {"District", "Район"},
        {"City", "Город"},
        {"Street", "Улица"},
        {"Building", "Дом"},
        {"Flat", "Квартира"},
        {"PassportSeries", "Серия паспорта"},
        {"PassportNumber", "Номер паспорта"},
        {"PassportInfo", "Кем и когда выдан паспорт"},
        {"ContractNumber", "Номер договора"},
        {"CompanyName", "Название организации"},
        {"BossName", "Руководитель"},
    };
    for (const auto &c : captions) {
        if (std::strcmp(c.column, columnName) == 0) {
            return QString::fromUtf8(c.caption);
        }
    }
    return QString::fromLatin1(columnName);
}

TQuery::TQuery(TSQLiteConnection &connection, const QStringList &lines)
    : m_connection(connection), m_sql(JoinLines(lines).toStdString()), m_generation(connection.FileGeneration())
{
    try {
        m_stmt = connection.TakeStatement(m_sql);
    } catch (const SQLite::Exception &e) {
        rethrow(e);
    }
}

TQuery::~TQuery()
{
    m_connection.GiveBackStatement(m_sql, std::move(m_stmt), m_generation);
}

QString TQuery::JoinLines(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

int TQuery::index(const char *name) const
{
    const std::string param = std::string(":") + name;
    return stmt().getIndex(param.c_str());
}

void TQuery::BindInteger(const char *name, qint64 value)
{
    if (const int i = index(name)) {
        stmt().bind(i, static_cast<int64_t>(value));
    }
}

void TQuery::BindString(const char *name, const QString &value)
{
    const int i = index(name);
    if (!i) {
        return;
    }
    const int bad = Win1251::firstUnencodable(value);
    if (bad >= 0) {
        const QString ch = value.at(bad).isHighSurrogate() && bad + 1 < value.size() ? value.mid(bad, 2)
                                                                                      : value.mid(bad, 1);
        throw EDataAccessFacadeException(
            QStringLiteral("Поле \"%1\" содержит символ \"%2\", который нельзя сохранить в базе данных. "
                           "Замените его и повторите.")
                .arg(ColumnCaption(name), ch));
    }
    if (value.size() > kMaxTextLength) {
        throw EDataAccessFacadeException(QStringLiteral("Поле \"%1\" длиннее %2 символов.")
                                             .arg(ColumnCaption(name))
                                             .arg(kMaxTextLength));
    }
    stmt().bind(i, Win1251::encode(value).toStdString());
}

void TQuery::BindMoney(const char *name, Currency value)
{
    BindRawText(name, value.toStoredText());
}

void TQuery::BindDateTime(const char *name, TDateTime value)
{
    BindRawText(name, DateTimeToStoredText(value));
}

void TQuery::BindRawText(const char *name, const QString &ascii)
{
    if (const int i = index(name)) {
        stmt().bind(i, ascii.toStdString());
    }
}

void TQuery::BindNull(const char *name)
{
    if (const int i = index(name)) {
        stmt().bind(i);
    }
}

void TQuery::Exec()
{
    try {
        while (stmt().executeStep()) {
        }
    } catch (const SQLite::Exception &e) {
        rethrow(e);
    }
}

void TQuery::Reset()
{
    try {
        stmt().reset();
        stmt().clearBindings();
    } catch (const SQLite::Exception &e) {
        rethrow(e);
    }
}

bool TQuery::Next()
{
    try {
        return stmt().executeStep();
    } catch (const SQLite::Exception &e) {
        rethrow(e);
    }
}

int TQuery::ColumnCount() const
{
    return stmt().getColumnCount();
}

QString TQuery::ColumnName(int index) const
{
    return QString::fromUtf8(stmt().getColumnName(index));
}

const char *TQuery::declaredType(int index) const
{
    if (m_declared.empty()) {
        const int count = stmt().getColumnCount();
        m_declared.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // An expression has no declared type (and no origin column). Asking for the type of
            // one throws, and an exception per statement cost more than many a statement itself.
            if (!stmt().getColumnOriginName(i)) {
                m_declared[static_cast<size_t>(i)] = std::nullopt;
                continue;
            }
            try {
                m_declared[static_cast<size_t>(i)] = stmt().getColumnDeclaredType(i);
            } catch (const SQLite::Exception &) {
                m_declared[static_cast<size_t>(i)] = std::nullopt;
            }
        }
    }
    const auto &type = m_declared.at(static_cast<size_t>(index));
    return type ? type->c_str() : nullptr;
}

FieldKind TQuery::ColumnKind(int index) const
{
    // Asked for every value of a list: the kinds are worked out once per statement.
    if (m_kinds.empty()) {
        const int count = ColumnCount();
        m_kinds.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            m_kinds.push_back(FieldKindForDeclaredType(declaredType(i)));
        }
    }
    return m_kinds.at(static_cast<size_t>(index));
}

int TQuery::ColumnIndex(const char *name) const
{
    try {
        return stmt().getColumnIndex(name);
    } catch (const SQLite::Exception &e) {
        rethrow(e);
    }
}

TFieldValue TQuery::Value(const char *name) const
{
    return Value(ColumnIndex(name));
}

QString TQuery::RawText(const char *name) const
{
    return QString::fromLatin1(stmt().getColumn(ColumnIndex(name)).getString());
}

TFieldValue TQuery::Value(int index) const
{
    const SQLite::Column column = stmt().getColumn(index);
    if (column.isNull()) {
        return TFieldValue();
    }
    switch (ColumnKind(index)) {
    case FieldKind::Integer:
        return TFieldValue(static_cast<qint64>(column.getInt64()));
    case FieldKind::Money:
        if (column.isInteger()) {
            return TFieldValue(Currency::fromRubles(column.getInt64()));
        }
        if (column.isFloat()) {
            // Scaled in extended precision: the nearest double of a four-decimal amount lands on
            // its exact raw value.
            return TFieldValue(CurrencyFromRaw(TExtended(column.getDouble()) * Currency::Scale));
        }
        return TFieldValue(Currency::fromStoredText(QString::fromLatin1(column.getText())).value_or(Currency()));
    case FieldKind::DateTime:
        return TFieldValue(StoredTextToDateTime(QString::fromLatin1(column.getText())));
    case FieldKind::Boolean:
        return TFieldValue(column.getInt64() != 0);
    case FieldKind::String:
        break;
    }
    // Undeclared columns (expressions) keep the engine's own kind.
    if (declaredType(index) == nullptr) {
        if (column.isInteger()) {
            return TFieldValue(static_cast<qint64>(column.getInt64()));
        }
        if (column.isFloat()) {
            return TFieldValue(CurrencyFromRaw(TExtended(column.getDouble()) * Currency::Scale));
        }
    }
    // Decoded straight from the engine's buffer, which stays valid until the next step.
    const char *text = static_cast<const char *>(column.getBlob());
    return TFieldValue(Win1251::decode(QByteArray::fromRawData(text ? text : "", column.getBytes())).left(kMaxTextLength));
}

} // namespace quorvan
