#pragma once

#include "Access.h"
#include "DebtLoad.h"
#include "DebtLoadStore.h"
#include "DomainObjects.h"

#include <QString>
#include <optional>

namespace quorvan {

class TDataAccessFacade;

// The debt load as the editor shows it while the terms and the borrower's figures are typed.
struct TDebtLoadPreview {
    bool Required = false;         // the credit's size and date call for the figure
    std::optional<TDebtLoad> Load; // worked out from what was typed, when the income allows
    bool NoticeRequired = false;   // the figure is above the limit in force
    QString Problem;               // why the credit cannot be saved as typed; empty when it can
};

// One band of the quarterly report: how many credits and how much lent.
struct TDebtLoadBand {
    int Count = 0;
    Currency Sum;
};

// The credits contracted in a quarter by their debt load.
struct TDebtLoadQuarter {
    TDateTime From = 0, To = 0; // [From, To)
    int NoticeTenths = 500, HighTenths = 800;
    TDebtLoadBand UpToNotice, UpToHigh, AboveHigh, NotWorkedOut, All;
};

// The debt-load rules apart from any window: the figure worked out, refused or kept with the
// credit, the dated rules the administrator keeps, and the quarter's bands.
class TDebtLoadService {
public:
    explicit TDebtLoadService(TDataAccessFacade &facade, TActor actor = {});

    TDebtLoadSettings Settings() { return m_store.LoadSettings(); }
    // The administrator's (the company settings' right); journalled.
    void SaveSettings(const TDebtLoadSettings &settings);

    // The tables as a person types them, a list of cells per row, blank rows left out: the rules as
    // (date ДД.ММ.ГГГГ, threshold in rubles, notice limit and upper band in percent with one decimal),
    // the bans as (date, source as the list names it, from amount in rubles). Empty with the reason
    // when a row is not.
    using TTypedCells = QList<QStringList>;
    static std::optional<TDebtLoadSettings> ParseSettings(const TTypedCells &rules, const TTypedCells &bans,
                                                          QString *error);
    static TTypedCells RuleRows(const TDebtLoadSettings &settings, const QLocale &locale = QLocale());
    static TTypedCells BanRows(const TDebtLoadSettings &settings, const QLocale &locale = QLocale());

    // The average monthly payments of the borrower's credits with the office that still owe money.
    Currency OwnPayments(int debtorId, int exceptCredit = -1);

    // The figure for a credit being added, from the schedule shown and what was typed.
    static TDebtLoadPreview Preview(const TDebtLoadSettings &settings, const TCredit &credit,
                                    const TPaymentSchedule &schedule, Currency ownPayments,
                                    const TDebtLoadChoice &choice);

    std::optional<TDebtLoad> Load(int creditId) { return m_store.Load(creditId); }
    TDebtLoadStore &Store() { return m_store; }

    // The quarter holding `day`.
    TDebtLoadQuarter Quarter(TDateTime day);

    // The lines of a figure: for the journal in the C locale, for a person in his own.
    static QString Describe(const TDebtLoad &load, const QLocale &locale = QLocale::c());

private:
    TDataAccessFacade &m_facade;
    TActor m_actor;
    TDebtLoadStore m_store;
};

} // namespace quorvan
