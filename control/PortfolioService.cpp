// The portfolio at risk: the active credits aged by their oldest unpaid row.

#include "PortfolioService.h"

#include "DataAccessFacade.h"
#include "DisplayFormat.h"
#include "PortfolioQueries.h"
#include "Value.h"

#include <QLocale>

namespace quorvan {

namespace {

// Builds a "name=value" line for TReportData::Variables. TReportManager cuts such a line at its
// first '=', so a value may hold '=' but a name must not. Both texts go into one arg() call, which
// replaces in a single pass: a company name containing "%2" stays as it is.
QString variable(const QString &name, const QString &value)
{
    return QStringLiteral("%1=%2").arg(name, value);
}

// A whole of zero or less gives 0, so an empty portfolio shows 0 percent instead of dividing by
// zero. Both raw amounts become doubles before the division, since whole-number division would
// drop the fraction: 250 of 1000 gives 25.0.
double percentOf(Currency part, Currency whole)
{
    return whole.raw() > 0 ? 100.0 * static_cast<double>(part.raw()) / static_cast<double>(whole.raw()) : 0.0;
}

} // namespace

// Upper bounds belong to the lower bucket: 30 days gives 1 and 31 gives 2, 180 gives 4 and 181
// gives 5. Zero and negative days count as current. Compute uses the result as an array index
// without checking it, so it must stay below BucketCount.
int TPortfolioService::BucketOf(int daysOverdue)
{
    if (daysOverdue <= 0) {
        return 0;
    }
    if (daysOverdue <= 30) {
        return 1;
    }
    if (daysOverdue <= 60) {
        return 2;
    }
    if (daysOverdue <= 90) {
        return 3;
    }
    return daysOverdue <= 180 ? 4 : 5;
}

// The captions stand in the order of BucketOf's results, so a change to the bounds there has to be
// made here too. A bucket outside the range gives an empty string.
QString TPortfolioService::BucketCaption(int bucket)
{
    static const char *const captions[TPortfolioAtRisk::BucketCount] = {
        "Без просрочки", "1–30 дней", "31–60 дней", "61–90 дней", "91–180 дней", "Более 180 дней"};
    return bucket >= 0 && bucket < TPortfolioAtRisk::BucketCount ? QString::fromUtf8(captions[bucket]) : QString();
}

QString TPortfolioService::PercentText(double percent)
{
    // As the report engine prints numbers: the reader's locale, Russian where the system names none.
    return report::TDisplayFormat::Parse(QStringLiteral("percent:2")).Format(report::TValue::Real(percent));
}

QString TPortfolioService::ParText(int days, double percent)
{
    return QStringLiteral("PAR %1: %2").arg(days).arg(PercentText(percent));
}

// Fetches the rows, derives the bucket and printed columns, sums each row into its bucket, and
// only then works out shares and PAR figures, which need the complete principal. The totals cover
// the whole portfolio whichever way the rows were read; onlyInArrears limits just the rows handed
// back.
TPortfolioAtRisk TPortfolioService::Compute(TDateTime day, bool onlyInArrears)
{
    TPortfolioAtRisk result;
    result.Day = DateOf(day);
    TPortfolioQueries queries(m_facade.Connection);
    // Where the credits behind alone are asked for, the engine sums up the others: most of an
    // office is not behind, and reading each of those credits with its borrower took seconds.
    TPortfolioBucketSums current;
    if (onlyInArrears) {
        result.Rows = queries.PrepareCreditsBehind(result.Day, &current);
    }
    // PrepareCreditsBehind may give no rows object. All active credits are then read instead,
    // `current` is not used, and the rows not behind are hidden by a filter at the end.
    const bool summed = result.Rows != nullptr;
    if (!summed) {
        result.Rows = queries.PrepareActiveCredits(result.Day);
    }
    result.Rows->AddDerivedColumn(QStringLiteral("Bucket"), FieldKind::Integer,
                                  [](const TDataSet::Rows &rows, const TDataSet &set) {
                                      const int days = set.FieldIndex(QStringLiteral("DaysOverdue"));
                                      std::vector<TFieldValue> out;
                                      out.reserve(rows.size());
                                      for (const auto &row : rows) {
                                          out.emplace_back(static_cast<qint64>(BucketOf(row[days].AsInt())));
                                      }
                                      return out;
                                  });
    // Looks up the Bucket column by name and reads it from the row, so Bucket has to be registered
    // before this column.
    result.Rows->AddDerivedColumn(QStringLiteral("BucketCaption"), FieldKind::String,
                                  [](const TDataSet::Rows &rows, const TDataSet &set) {
                                      const int bucket = set.FieldIndex(QStringLiteral("Bucket"));
                                      // One text per bucket, shared by its rows.
                                      std::array<QString, TPortfolioAtRisk::BucketCount> captions;
                                      for (int b = 0; b < TPortfolioAtRisk::BucketCount; ++b) {
                                          captions[static_cast<size_t>(b)] = BucketCaption(b);
                                      }
                                      std::vector<TFieldValue> out;
                                      out.reserve(rows.size());
                                      for (const auto &row : rows) {
                                          out.emplace_back(captions[static_cast<size_t>(row[bucket].AsInt())]);
                                      }
                                      return out;
                                  });
    // The list prints whole kopecks; its group and grand totals then add up on paper to the
    // figures of the bucket table, which are sums of the same rounded amounts.
    for (const char *name : {"Principal", "Overdue"}) {
        const QString source = QString::fromLatin1(name);
        // A kopeck is 100 raw units: raw 123456 (12.3456) rounds to 1235 kopecks and is stored as
        // raw 123500. The callback captures `source` by value because the loop's string is gone
        // after this pass.
        result.Rows->AddDerivedColumn(QStringLiteral("Printed") + source, FieldKind::Money,
                                      [source](const TDataSet::Rows &rows, const TDataSet &set) {
                                          const int column = set.FieldIndex(source);
                                          std::vector<TFieldValue> out;
                                          out.reserve(rows.size());
                                          for (const auto &row : rows) {
                                              out.emplace_back(
                                                  Currency::fromRaw(row[column].AsCurrency().roundedKopecks() * 100));
                                          }
                                          return out;
                                      });
    }
    result.Rows->Open();
    TDataSet &rows = *result.Rows;
    const int bucketColumn = rows.FieldIndex(QStringLiteral("Bucket"));
    const int principalColumn = rows.FieldIndex(QStringLiteral("Principal"));
    const int overdueColumn = rows.FieldIndex(QStringLiteral("Overdue"));
    const int printedPrincipalColumn = rows.FieldIndex(QStringLiteral("PrintedPrincipal"));
    const int printedOverdueColumn = rows.FieldIndex(QStringLiteral("PrintedOverdue"));
    // Exact and printed sums are kept side by side because they can differ. Two credits of 10.004
    // add up to 20.008, which would print as 20.01, while the list shows 10.00 twice and the
    // printed sum is 20.00.
    for (int i = 0; i < rows.RecordCount(); ++i) {
        TAgeingBucket &bucket = result.Buckets[static_cast<size_t>(rows.Value(i, bucketColumn).AsInt())];
        const Currency principal = rows.Value(i, principalColumn).AsCurrency();
        ++bucket.Credits;
        bucket.Principal += principal;
        bucket.Overdue += rows.Value(i, overdueColumn).AsCurrency();
        bucket.PrintedPrincipal += rows.Value(i, printedPrincipalColumn).AsCurrency();
        bucket.PrintedOverdue += rows.Value(i, printedOverdueColumn).AsCurrency();
        ++result.Credits;
        result.Principal += principal;
    }
    // The credits summed up by the engine join bucket 0 and the grand totals before any percentage
    // is taken. Without them the divisor would be the principal of the credits behind alone, and
    // PAR 1 would come out as 100 percent.
    if (summed) {
        // Credits not behind owe nothing overdue.
        TAgeingBucket &bucket = result.Buckets[0];
        bucket.Credits += static_cast<int>(current.Credits);
        bucket.Principal += current.Principal;
        bucket.PrintedPrincipal += current.PrintedPrincipal;
        result.Credits += static_cast<int>(current.Credits);
        result.Principal += current.Principal;
    }
    Currency behind[TPortfolioAtRisk::BucketCount]; // principal of the buckets from this one on
    // Runs from the last bucket down because each sum builds on the one after it. With principals
    // 700, 100, 80, 60, 40 and 20, behind[4] is 60, behind[2] is 200 and behind[1] is 300, so PAR
    // 90, 30 and 1 are 6, 20 and 30 percent.
    for (int b = TPortfolioAtRisk::BucketCount - 1; b >= 0; --b) {
        behind[b] = result.Buckets[static_cast<size_t>(b)].Principal
                    + (b + 1 < TPortfolioAtRisk::BucketCount ? behind[b + 1] : Currency());
        result.Buckets[static_cast<size_t>(b)].Share =
            percentOf(result.Buckets[static_cast<size_t>(b)].Principal, result.Principal);
    }
    // The indexes follow BucketOf's bounds: bucket 1 starts at day 1, bucket 2 at day 31 and
    // bucket 4 at day 91. Moving a bound or adding a bucket means choosing them again.
    result.Par1 = percentOf(behind[1], result.Principal);
    result.Par30 = percentOf(behind[2], result.Principal);
    result.Par90 = percentOf(behind[4], result.Principal);
    // Needed only when all active credits were read but just those behind were asked for. It comes
    // after the summing loop, so the current credits are already in the totals.
    if (onlyInArrears && !summed) {
        rows.SetRowFilter([bucketColumn](const std::vector<TFieldValue> &row) {
            return row[static_cast<size_t>(bucketColumn)].AsInt() > 0;
        });
    }
    return result;
}

// Compute runs with its default, so the listed rows are the credits behind while the bucket table
// and totals describe the whole portfolio. Money is shown from the printed sums; the PAR and share
// percentages come from the exact ones.
TReportData TPortfolioService::Report(TDateTime day, const QString &companyName)
{
    TPortfolioAtRisk par = Compute(day);
    // The table's figures as the list below it prints them: sums of whole kopecks.
    Currency total;
    for (const TAgeingBucket &b : par.Buckets) {
        total += b.PrintedPrincipal;
    }
    QStringList variables{
        variable(QStringLiteral("CompanyName"), companyName),
        variable(QStringLiteral("ReportDate"), report::TDisplayFormat::Parse(QStringLiteral("date"))
                                                   .Format(report::TValue::DateTime(DateTimeToQDateTime(par.Day)))),
        variable(QStringLiteral("TotalCount"), QString::number(par.Credits)),
        variable(QStringLiteral("TotalPrincipal"), report::TDisplayFormat::GroupedMoney(total.raw())),
        variable(QStringLiteral("Par1Text"), ParText(1, par.Par1)),
        variable(QStringLiteral("Par30Text"), ParText(30, par.Par30)),
        variable(QStringLiteral("Par90Text"), ParText(90, par.Par90))};
    Currency largest;
    for (const TAgeingBucket &b : par.Buckets) {
        largest = std::max(largest, b.PrintedPrincipal);
    }
    // Gives each bucket its own set of variables, from Bucket0Caption to Bucket5Bar. A bucket
    // without credits still gets its set, with zero figures. A bucket with 250 against a largest
    // of 1000 gets the bar "0.2500".
    for (int i = 0; i < TPortfolioAtRisk::BucketCount; ++i) {
        const TAgeingBucket &b = par.Buckets[static_cast<size_t>(i)];
        const QString prefix = QStringLiteral("Bucket%1").arg(i);
        // The bar's height against the largest bucket, read by the chart with a point as separator.
        const double bar = largest.raw() > 0
                               ? static_cast<double>(b.PrintedPrincipal.raw()) / static_cast<double>(largest.raw())
                               : 0.0;
        variables << variable(prefix + QStringLiteral("Caption"), BucketCaption(i))
                  << variable(prefix + QStringLiteral("Count"), QString::number(b.Credits))
                  << variable(prefix + QStringLiteral("Principal"),
                              report::TDisplayFormat::GroupedMoney(b.PrintedPrincipal.raw()))
                  << variable(prefix + QStringLiteral("Overdue"),
                              report::TDisplayFormat::GroupedMoney(b.PrintedOverdue.raw()))
                  << variable(prefix + QStringLiteral("Share"), PercentText(b.Share))
                  << variable(prefix + QStringLiteral("Bar"), QString::number(bar, 'f', 4));
    }
    TReportData data;
    data.Name = QStringLiteral("PortfolioAtRisk");
    // The rows change owner first, and the plain pointer is then taken from the new owner;
    // par.Rows is null from here on.
    data.OwnedRows = std::move(par.Rows);
    data.Rows = data.OwnedRows.get();
    data.Variables = variables;
    data.PreferVariables = true;
    return data;
}

} // namespace quorvan
