#pragma once

#include "DataSet.h"
#include "StatementHelpers.h"

#include <memory>

namespace quorvan {

// The selects behind the reports and lists; the data sets come back open and belong to the caller.
class TReportQueries : public TStoreBase {
public:
    explicit TReportQueries(TConnection &connection) : TStoreBase(connection) {}

    std::unique_ptr<TDataSet> SelectDebtorWithCompany(int debtorId);
    std::unique_ptr<TDataSet> SelectStatistics();
    static void AppendScheduleRowsSelect(QStringList *lines);
    static void AppendPaymentRowsSelect(QStringList *lines);
    std::unique_ptr<TDataSet> SelectCreditStatement(int creditId);
    std::unique_ptr<TDataSet> SelectDebtorsList();
    std::unique_ptr<TDataSet> SelectScheduleRowsForDate(TDateTime date);
    std::unique_ptr<TDataSet> SelectActiveDelayRowsForMonth(TDateTime date);
    // The credits in delay that owe money on the date: one row per credit with its borrower, its
    // contract, the first unpaid due date before the date (OverdueSince) and the amount overdue
    // (Overdue: what the rows due before the date ask for, less what the credit received).
    // Credits whose marked rows are only due in the next days owe nothing yet and are left out.
    std::unique_ptr<TDataSet> SelectOverdueCredits(TDateTime date);
    Currency GetMonthPaymentForecast(int month, int year);
    Currency GetMonthPaymentReality(int month, int year);
    std::unique_ptr<TDataSet> SelectPaymentOrderData(int paymentId);
    std::unique_ptr<TDataSet> SelectCreditPayments(int creditId);
    std::unique_ptr<TDataSet> SelectPaymentsForDate(TDateTime date);
};

} // namespace quorvan
