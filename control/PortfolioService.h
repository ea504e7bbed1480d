#pragma once

#include "Currency.h"
#include "DataSet.h"
#include "DateTime.h"
#include "ReportData.h"

#include <QString>
#include <array>
#include <memory>

namespace quorvan {

class TDataAccessFacade;

// One ageing bucket of the portfolio: the active credits whose oldest unpaid row is that many days
// behind, and the principal they still owe.
struct TAgeingBucket {
    int Credits = 0;
    Currency Principal;
    Currency Overdue;
    // The same as the list of credits prints them: sums of each credit's figure in whole kopecks.
    Currency PrintedPrincipal;
    Currency PrintedOverdue;
    double Share = 0; // percent of the whole portfolio's principal
};

// The portfolio at risk on a day.
struct TPortfolioAtRisk {
    static constexpr int BucketCount = 6;
    TDateTime Day = 0;
    std::array<TAgeingBucket, BucketCount> Buckets;
    int Credits = 0;
    Currency Principal;
    // Percent of the principal owed by credits more than 0, 30 and 90 days behind.
    double Par1 = 0, Par30 = 0, Par90 = 0;
    // Every active credit (the columns of TPortfolioQueries and Bucket, BucketCaption,
    // PrintedPrincipal, PrintedOverdue); with onlyInArrears only those behind, in bucket order
    // (the others then may not have been read at all: the buckets hold their sums).
    std::unique_ptr<TDataSet> Rows;
};

// The portfolio's age by arrears: how much of the money lent is late, and how late. A credit's
// outstanding principal is its size less the principal of its rows paid by the day and the sums it
// paid ahead by then; its days behind are counted from the due date of its oldest unpaid row.
class TPortfolioService {
public:
    explicit TPortfolioService(TDataAccessFacade &facade) : m_facade(facade) {}

    // 0 current, 1 for 1–30 days, 2 for 31–60, 3 for 61–90, 4 for 91–180, 5 beyond.
    static int BucketOf(int daysOverdue);
    static QString BucketCaption(int bucket);
    // "PAR 30: 12,34 %" in the reader's locale.
    static QString ParText(int days, double percent);
    static QString PercentText(double percent);

    TPortfolioAtRisk Compute(TDateTime day, bool onlyInArrears = true);
    // The report "Портфель под риском" on the day.
    TReportData Report(TDateTime day, const QString &companyName);

private:
    TDataAccessFacade &m_facade;
};

} // namespace quorvan
