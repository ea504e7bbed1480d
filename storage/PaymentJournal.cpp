// The payment journal's records as text: the schedule rows a re-plan replaced, kept so that
// undoing the payment can put them back.

#include "PaymentJournal.h"

#include "FieldValue.h"
#include "StorageErrors.h"

#include <QStringList>
#include <memory>

namespace quorvan {

QString ScheduleRowsToText(const TPaymentSchedule &rows)
{
    QStringList lines;
    for (const auto &row : rows) {
        lines << QStringList{QString::number(row->GetID()),
                             DateTimeToStoredText(row->PaymentDate),
                             row->Balance.toStoredText(),
                             row->MustBePaymentSum.toStoredText(),
                             row->PayingOff.toStoredText(),
                             row->CreditPercents.toStoredText(),
                             row->Annua.toStoredText(),
                             QString::number(row->WasDelay ? 1 : 0),
                             QString::number(row->ActiveDelay ? 1 : 0)}
                     .join(u';');
    }
    return lines.join(u'\n');
}

void RecordRemovedRows(const TPaymentSchedule &replanned, const TPaymentSchedule &current, TReplanRecord *record)
{
    for (const auto &row : replanned) {
        const int index = row->Deleted && row->GetID() != -1 ? current.IndexOfID(row->GetID()) : -1;
        if (index >= 0) {
            auto copy = std::make_unique<TPaymentScheduleItem>();
            copy->Assign(current.GetItem(index));
            record->RemovedRows.Add(std::move(copy));
        }
    }
}

void ScheduleRowsFromText(const QString &text, TPaymentSchedule *rows)
{
    if (!rows) {
        return;
    }
    rows->Clear();
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u';');
        if (cells.size() != 9) {
            throw EDatabaseError(QStringLiteral("Запись журнала платежей повреждена: «%1».").arg(line.left(80)));
        }
        auto row = std::make_unique<TPaymentScheduleItem>();
        row->SetID(cells[0].toInt());
        row->PaymentDate = StoredTextToDateTime(cells[1]);
        Currency *money[] = {&row->Balance, &row->MustBePaymentSum, &row->PayingOff, &row->CreditPercents, &row->Annua};
        for (int i = 0; i < 5; ++i) {
            *money[i] = Currency::fromStoredText(cells[2 + i]).value_or(Currency());
        }
        row->WasDelay = cells[7] == QLatin1String("1");
        row->ActiveDelay = cells[8] == QLatin1String("1");
        rows->Add(std::move(row));
    }
}

} // namespace quorvan
