#pragma once

#include <QString>
#include <vector>

namespace quorvan {

// A column of a list as the window shows it and its export writes it: the data set's field, the
// caption above it and the width it asks for in characters (0: the view decides).
struct TListColumn {
    QString Field;
    QString Caption;
    int Width = 0;
};

// The borrowers list: code, name in three parts and the delay counts, in that order.
inline const std::vector<TListColumn> &DebtorsListColumns()
{
    static const std::vector<TListColumn> columns{
        {QStringLiteral("DebtorID"), QStringLiteral("Код"), 0},
        {QStringLiteral("Surname"), QStringLiteral("Фамилия"), 25},
        {QStringLiteral("Name"), QStringLiteral("Имя"), 25},
        {QStringLiteral("PatronymicName"), QStringLiteral("Отчество"), 25},
        {QStringLiteral("DelayCount"), QStringLiteral("Просрочек всего"), 20},
        {QStringLiteral("ActiveDelayCount"), QStringLiteral("Активных просрочек"), 20},
    };
    return columns;
}

// A credit's payments in the history window and its export.
inline const std::vector<TListColumn> &PaymentsListColumns()
{
    static const std::vector<TListColumn> columns{
        {QStringLiteral("PaymentID"), QStringLiteral("Код платежа"), 12},
        {QStringLiteral("PaymentDate"), QStringLiteral("Дата платежа"), 20},
        {QStringLiteral("PaymentSum"), QStringLiteral("Платёж, руб"), 15},
        {QStringLiteral("AheadSum"), QStringLiteral("Опережение, руб"), 15},
        {QStringLiteral("PenaltySum"), QStringLiteral("Пени, руб"), 12},
        {QStringLiteral("Total"), QStringLiteral("Итого, руб"), 15},
    };
    return columns;
}

// The credit's undone payments beside them.
inline const std::vector<TListColumn> &ReversalsListColumns()
{
    static const std::vector<TListColumn> columns{
        {QStringLiteral("PaymentID"), QStringLiteral("Код платежа"), 0},
        {QStringLiteral("PaymentDate"), QStringLiteral("Дата платежа"), 0},
        {QStringLiteral("PaymentSum"), QStringLiteral("Платёж, руб"), 0},
        {QStringLiteral("AheadSum"), QStringLiteral("Опережение, руб"), 0},
        {QStringLiteral("Reason"), QStringLiteral("Причина отмены"), 0},
        {QStringLiteral("ReversedAt"), QStringLiteral("Отменён"), 0},
    };
    return columns;
}

// The list's column for a data set's field, or none when the list does not show it. Lists show
// their columns in the data set's order.
inline const TListColumn *FindListColumn(const std::vector<TListColumn> &columns, const QString &field)
{
    for (const TListColumn &column : columns) {
        if (column.Field.compare(field, Qt::CaseInsensitive) == 0) {
            return &column;
        }
    }
    return nullptr;
}

} // namespace quorvan
