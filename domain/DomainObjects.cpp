#include "DomainObjects.h"

#include "Exceptions.h"

namespace quorvan {

QString TDebtor::FullName() const
{
    return Surname + QLatin1Char(' ') + Name + QLatin1Char(' ') + PatronymicName;
}

void TCredit::Assign(const TCredit *source)
{
    TSimpleIDObject::Assign(source);
    if (!source) {
        return;
    }
    CreditPeriod = source->CreditPeriod;
    CreditSize = source->CreditSize;
    YearPercent = source->YearPercent;
    PaymentDay = source->PaymentDay;
    ContractNumber = source->ContractNumber;
    ContractDate = source->ContractDate;
    PaymentsSum = source->PaymentsSum;
    DelayCount = source->DelayCount;
    ActiveDelayCount = source->ActiveDelayCount;
    FullMustBePaymentSum = source->FullMustBePaymentSum;
    AheadPaid = source->AheadPaid;
    PenaltyOwed = source->PenaltyOwed;
}

void TPaymentScheduleItem::Assign(const TPaymentScheduleItem *source)
{
    TSimpleIDObject::Assign(source);
    if (!source) {
        return;
    }
    PayingOff = source->PayingOff;
    CreditPercents = source->CreditPercents;
    Annua = source->Annua;
    Balance = source->Balance;
    PaymentDate = source->PaymentDate;
    WasDelay = source->WasDelay;
    ActiveDelay = source->ActiveDelay;
    Changed = source->Changed;
    Deleted = source->Deleted;
    MustBePaymentSum = source->MustBePaymentSum;
}

template <typename T> T *TOwningList<T>::GetItem(int index) const
{
    if (!IndexIsValid(index)) {
        throw Exception(QStringLiteral("Индекс списка вне границ (%1).").arg(index));
    }
    return m_items[static_cast<size_t>(index)].get();
}

template <typename T> void TOwningList<T>::Delete(int index)
{
    if (!IndexIsValid(index)) {
        throw Exception(QStringLiteral("Индекс списка вне границ (%1).").arg(index));
    }
    m_items.erase(m_items.begin() + index);
}

template class TOwningList<TPaymentScheduleItem>;
template class TOwningList<TCredit>;

int TPaymentSchedule::IndexOfID(int id) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items[static_cast<size_t>(i)]->GetID() == id) {
            return i;
        }
    }
    return -1;
}

void TPaymentSchedule::AssignFrom(const TPaymentSchedule *source)
{
    if (!source || source == this) {
        return;
    }
    Clear();
    AppendCopies(source);
}

void TPaymentSchedule::AppendCopies(const TPaymentSchedule *source)
{
    if (!source) {
        return;
    }
    // Copy first: appending a list to itself must not walk the rows it is adding.
    std::vector<std::unique_ptr<TPaymentScheduleItem>> copies;
    copies.reserve(source->m_items.size());
    for (const auto &row : source->m_items) {
        auto copy = std::make_unique<TPaymentScheduleItem>();
        copy->Assign(row.get());
        copies.push_back(std::move(copy));
    }
    for (auto &copy : copies) {
        m_items.push_back(std::move(copy));
    }
}

void TPaymentSchedule::MarkDeletedFrom(int index)
{
    for (int i = Count() - 1; i >= index && i >= 0; --i) {
        m_items[static_cast<size_t>(i)]->Deleted = true;
    }
}

void TPaymentSchedule::DeleteMarkedRows()
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (m_items[static_cast<size_t>(i)]->Deleted) {
            m_items.erase(m_items.begin() + i);
        }
    }
}

Currency TPaymentSchedule::GetAnnuaSum() const
{
    Currency sum;
    for (const auto &row : m_items) {
        if (!row->Deleted) {
            sum += row->Annua;
        }
    }
    return sum;
}

} // namespace quorvan
