#include "DebtorService.h"

#include "CashDeskService.h"
#include "Connection.h"
#include "DataAccessFacade.h"
#include "DebtorDetailsStore.h"
#include "Exceptions.h"
#include "PenaltyService.h"
#include "ScheduleArithmetic.h"
#include "TaxNumber.h"

namespace quorvan {

const QString TDebtorService::SameDebtorCaption = QStringLiteral("Повтор должника");

QString TDebtorService::SameDebtorQuestion(const TDebtor &debtor)
{
    const int same = m_facade.FindSameDebtor(debtor);
    if (same < 0) {
        return QString();
    }
    return QStringLiteral("Такой должник уже есть: %1 %2 %3, паспорт %4 %5 (код %6). "
                          "Сохранить ещё одного?")
        .arg(debtor.Surname.trimmed(), debtor.Name.trimmed(), debtor.PatronymicName.trimmed(),
             debtor.PassportSeries.trimmed(), debtor.PassportNumber.trimmed())
        .arg(same);
}

void TDebtorService::AddDebtor(TDebtor *debtor)
{
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        m_facade.InsertDebtor(debtor);
        TDebtorDetailsStore(m_facade.Connection).Save(*debtor);
        transaction.commit();
    });
}

void TDebtorService::UpdateDebtor(TDebtor *debtor)
{
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        m_facade.UpdateDebtor(debtor);
        TDebtorDetailsStore(m_facade.Connection).Save(*debtor);
        transaction.commit();
    });
}

bool TDebtorService::LoadDebtor(TDebtor *debtor)
{
    if (!m_facade.LoadDebtor(debtor)) {
        return false;
    }
    TDebtorDetailsStore(m_facade.Connection).Load(debtor);
    return true;
}

QString TDebtorService::DetailsProblem(const TDebtor &debtor, TDateTime today)
{
    const QString inn = PersonalInnProblem(debtor.INN);
    if (!inn.isEmpty()) {
        return inn;
    }
    return BirthDateProblem(debtor.BirthDate != 0 ? DateTimeToDate(debtor.BirthDate) : QDate(), DateTimeToDate(today));
}

void TDebtorService::DeleteDebtor(int debtorId)
{
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        TPenaltyService penalties(m_facade);
        TCreditsList credits;
        m_facade.LoadDebtorCredits(debtorId, &credits);
        for (const auto &credit : credits) {
            m_facade.DeletePaymentsOfCredit(credit->GetID());
            m_facade.DeleteScheduleOfCredit(credit->GetID());
            penalties.Store().DeleteCredit(credit->GetID());
            TCashDeskStore(m_facade.Connection).DeleteCredit(credit->GetID());
        }
        m_facade.DeleteCreditsOfDebtor(debtorId);
        m_facade.DeleteDebtorByID(debtorId);
        TDebtorDetailsStore(m_facade.Connection).Delete(debtorId);
        transaction.commit();
    });
}

std::optional<TExpenseOrder> TDebtorService::AddCredit(int debtorId, TCredit *credit, TPaymentSchedule *schedule,
                                                       const TPenaltyTerms *terms, std::optional<TIssueMethod> issue)
{
    credit->FullMustBePaymentSum = schedule->GetAnnuaSum();
    TPenaltyService penalties(m_facade);
    const TPenaltySettings settings = penalties.Settings();
    const QString capProblem = TPenaltyService::CheckCap(*credit, *schedule, settings);
    if (!capProblem.isEmpty()) {
        throw Exception(capProblem);
    }
    const TPenaltyTerms given =
        terms ? *terms : TPenaltyTerms{settings.DefaultRateHundredths, settings.DefaultGraceDays};
    const QString termsProblem = TPenaltyService::CheckTerms(given, settings);
    if (!termsProblem.isEmpty()) {
        throw Exception(termsProblem);
    }
    TCashDeskService cashDesk(m_facade);
    if (issue) {
        const QString limitProblem = TCashDeskService::LimitProblem(*credit, *schedule, cashDesk.Limits());
        if (!limitProblem.isEmpty()) {
            throw Exception(limitProblem);
        }
    }
    std::optional<TExpenseOrder> order;
    RunRetrying(m_facade.Connection, [&] {
        order.reset();
        TTransaction transaction(m_facade.Connection);
        m_facade.InsertCredit(debtorId, credit);
        m_facade.InsertSchedule(credit->GetID(), schedule);
        penalties.Store().SaveTerms(credit->GetID(), given);
        penalties.Refresh(credit->GetID(), Clock::Today());
        if (issue) {
            order = cashDesk.RecordIssue(*credit, *schedule, *issue, Clock::Now());
        }
        transaction.commit();
    });
    return order;
}

void TDebtorService::DeleteCredit(int creditId)
{
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        m_facade.DeleteScheduleOfCredit(creditId);
        m_facade.DeletePaymentsOfCredit(creditId);
        m_facade.DeleteCreditByID(creditId);
        TPenaltyService(m_facade).Store().DeleteCredit(creditId);
        TCashDeskStore(m_facade.Connection).DeleteCredit(creditId);
        transaction.commit();
    });
}

void TDebtorService::SaveSchedule(TCredit *credit, TPaymentSchedule *schedule)
{
    credit->FullMustBePaymentSum = schedule->GetAnnuaSum();
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        m_facade.UpdateCredit(credit);
        m_facade.SaveScheduleChanges(credit->GetID(), schedule);
        transaction.commit();
    });
}

void TDebtorService::GiveRespite(int creditId, int rowId, TDateTime today)
{
    TCredit credit;
    credit.SetID(creditId);
    if (!m_facade.LoadCredit(&credit)) {
        throw Exception(QStringLiteral("Кредит %1 не существует.").arg(creditId));
    }
    TPaymentSchedule schedule;
    if (!m_facade.LoadSchedule(creditId, &schedule)) {
        throw Exception(QStringLiteral("Загрузить график выплат не удалось."));
    }
    const int index = schedule.IndexOfID(rowId);
    if (index < 0) {
        throw Exception(QStringLiteral("Строка не найдена в графике выплат."));
    }
    if (!RespiteAllowed(schedule, *schedule.GetItem(index), today)) {
        throw Exception(QStringLiteral("Отсрочка возможна только на платёж, срок которого ещё не наступил, "
                                       "и не на последний платёж."));
    }
    TPaymentSchedule respite;
    MakeRespiteSchedule(&credit, schedule.GetItem(index), &schedule, &respite);
    SaveSchedule(&credit, &respite);
}

TCompany TDebtorService::LoadCompany()
{
    TCompany company;
    if (m_facade.CompanyExists()) {
        m_facade.LoadCompany(&company);
    }
    return company;
}

void TDebtorService::SaveCompany(const TCompany &company)
{
    TCompany stored = company;
    m_facade.SaveCompany(&stored);
}

} // namespace quorvan
