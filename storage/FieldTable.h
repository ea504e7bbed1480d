#pragma once

#include "DomainObjects.h"
#include "FieldValue.h"
#include "Query.h"

#include <QStringList>
#include <type_traits>
#include <variant>
#include <vector>

namespace quorvan {

// One stored column, the member of the domain object that holds it and the kind of value the
// column stores. Binding and reading follow the member's type; a date is the one double member
// (in memory a day count, in the file a text), and only the Date factory makes one.
template <typename Row> struct TField {
    using Member = std::variant<int Row::*, Currency Row::*, TDateTime Row::*, bool Row::*, QString Row::*>;

    const char *Column;
    FieldKind Kind;
    Member Target;

    static TField Integer(const char *column, int Row::*member) { return {column, FieldKind::Integer, member}; }
    static TField Money(const char *column, Currency Row::*member) { return {column, FieldKind::Money, member}; }
    static TField Date(const char *column, TDateTime Row::*member) { return {column, FieldKind::DateTime, member}; }
    static TField Flag(const char *column, bool Row::*member) { return {column, FieldKind::Boolean, member}; }
    static TField Text(const char *column, QString Row::*member) { return {column, FieldKind::String, member}; }

    void Bind(TQuery &q, const Row &row) const
    {
        std::visit([&](auto member) { BindValue(q, Column, row.*member); }, Target);
    }
    void Read(const TQuery &q, Row &row) const
    {
        const TFieldValue v = q.Value(Column);
        std::visit([&](auto member) { ReadValue(v, row.*member); }, Target);
    }

private:
    static void BindValue(TQuery &q, const char *column, int value) { q.BindInteger(column, value); }
    static void BindValue(TQuery &q, const char *column, Currency value) { q.BindMoney(column, value); }
    static void BindValue(TQuery &q, const char *column, TDateTime value) { q.BindDateTime(column, value); }
    static void BindValue(TQuery &q, const char *column, bool value) { q.BindInteger(column, value ? 1 : 0); }
    static void BindValue(TQuery &q, const char *column, const QString &value) { q.BindString(column, value); }
    static void ReadValue(const TFieldValue &v, int &target) { target = v.AsInt(); }
    static void ReadValue(const TFieldValue &v, Currency &target) { target = v.AsCurrency(); }
    static void ReadValue(const TFieldValue &v, TDateTime &target) { target = v.AsDateTime(); }
    static void ReadValue(const TFieldValue &v, bool &target) { target = v.AsBoolean(); }
    static void ReadValue(const TFieldValue &v, QString &target) { target = v.AsString(); }
};

// The statement texts of a table, built from its column names. Inserts keep the layout of the
// hand-written ones: the column list on the first line, the parameters on the second.
QStringList InsertLines(const char *table, const QStringList &columns, const QString &terminator = QString());
// "UPDATE table" / "SET a = :a, b = :b, …" / "WHERE key = :key".
QStringList UpdateLines(const char *table, const QStringList &columns, const char *key);

// A database table as the program writes and reads it: which columns hold which members.
template <typename Row> struct TTableFields {
    const char *Table;
    // The primary key, which is the object's ID; nullptr for a table of one row.
    const char *Key;
    // The owner's key (a credit's debtor, a row's credit): written first, from an argument.
    const char *Owner;
    // Written by inserts and updates and read back, in statement order.
    std::vector<TField<Row>> Written;
    // Kept by the database itself: read, never written.
    std::vector<TField<Row>> Kept;

    QStringList WrittenColumns(bool withOwner) const
    {
        QStringList names;
        if (withOwner && Owner) {
            names << QString::fromLatin1(Owner);
        }
        for (const auto &f : Written) {
            names << QString::fromLatin1(f.Column);
        }
        return names;
    }
    QStringList Insert(const QString &terminator = QString()) const
    {
        return InsertLines(Table, WrittenColumns(true), terminator);
    }
    QStringList Update() const { return UpdateLines(Table, WrittenColumns(false), Key); }

    void Bind(TQuery &q, const Row &row) const
    {
        for (const auto &f : Written) {
            f.Bind(q, row);
        }
    }
    // The key (when the table has one), the written and the kept columns of the current row.
    void Read(const TQuery &q, Row &row) const
    {
        if constexpr (std::is_base_of_v<TSimpleIDObject, Row>) {
            if (Key) {
                row.SetID(q.Value(Key).AsInt());
            }
        }
        for (const auto &f : Written) {
            f.Read(q, row);
        }
        for (const auto &f : Kept) {
            f.Read(q, row);
        }
    }
};

// Every row the query returns, read into a new object appended to the list.
template <typename Row, typename List> void ReadRows(TQuery &q, const TTableFields<Row> &table, List &list)
{
    while (q.Next()) {
        auto row = std::make_unique<Row>();
        table.Read(q, *row);
        list.Add(std::move(row));
    }
}

// The program's tables.
const TTableFields<TDebtor> &DebtorFields();
const TTableFields<TCredit> &CreditFields();
const TTableFields<TPaymentScheduleItem> &ScheduleFields();
const TTableFields<TPaymentHistoryItem> &PaymentFields();
const TTableFields<TCompany> &CompanyFields();

} // namespace quorvan
