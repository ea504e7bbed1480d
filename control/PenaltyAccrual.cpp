#include "PenaltyAccrual.h"

#include "Connection.h"

#include <QSet>
#include <cmath>

namespace quorvan {

void TPenaltyAccrual::Refresh(int creditId, TDateTime today, const QList<TPenaltyCapRow> &caps)
{
    Currency received;
    const std::optional<TPenaltyInput> input = m_store.RuleInput(creditId, today, caps, &received);
    if (!input) {
        return;
    }
    TPenaltyTotals totals;
    totals.Accrued = AccruePenalties(*input).Accrued;
    totals.Paid = m_store.PaidTotal(creditId);
    totals.Waived = m_store.WaivedTotal(creditId);
    totals.AsOf = DateOf(today);
    totals.Carry = CarryAfter(*input);
    totals.CapRoom = input->Room;
    m_store.KeepTotals(creditId, totals, input->Terms.RateHundredths, received);
}

void TPenaltyAccrual::RefreshAfterIndexing(const QList<int> &rechecked, bool everything, TDateTime today,
                                           std::optional<TDateTime> lastDay)
{
    const QList<TPenaltyCapRow> caps = m_store.LoadSettings().Caps;
    if (everything) {
        for (int id : m_store.CreditsWithTerms()) {
            Refresh(id, today, caps);
        }
        return;
    }
    // Changed credits are read whole; the others that owe anything only gain the new days.
    const QSet<int> changed(rechecked.begin(), rechecked.end());
    for (int id : changed) {
        Refresh(id, today, caps);
    }
    if (lastDay) {
        m_store.AddDaysByDailyRuleMirror(*lastDay, today);
    }
    TRunningTotalsWriter running(m_connection);
    QList<TPenaltyCandidate> acrossDue;
    for (const TPenaltyCandidate &candidate : m_store.OverdueCandidates(DateOf(today), lastDay)) {
        if (changed.contains(candidate.CreditID)) {
            continue;
        }
        TPenaltyTotals totals;
        if (AddNewDays(candidate, today, &totals)) {
            running.Keep(candidate.CreditID, totals, false, candidate.Terms.RateHundredths);
        } else if (lastDay && candidate.Totals && candidate.Totals->Carry.NextChange) {
            acrossDue << candidate;
        } else {
            Refresh(candidate.CreditID, today, caps);
        }
    }
    // A row fell due on these: what they received and their rows since, read for many at once.
    const QHash<int, TDueReading> readings = m_store.ReadAcrossDue(acrossDue, today);
    for (const TPenaltyCandidate &candidate : acrossDue) {
        TPenaltyTotals totals;
        if (ContinueAcrossDue(candidate, readings.value(candidate.CreditID), today, &totals)) {
            running.Keep(candidate.CreditID, totals, false, candidate.Terms.RateHundredths);
        } else {
            Refresh(candidate.CreditID, today, caps);
        }
    }
}

bool TPenaltyAccrual::ContinueAcrossDue(const TPenaltyCandidate &candidate, const TDueReading &reading, TDateTime today,
                                        TPenaltyTotals *added)
{
    if (!candidate.Totals || !candidate.Totals->Carry.NextChange || !reading.Found) {
        return false;
    }
    // Nothing was paid or re-planned since the totals were kept (such a credit is on the recheck
    // list and read whole): the days kept stand, and what the credit received counts before every
    // new day. The kept overdue amount holds until its next change; the rows due before that count
    // only through it, written as one row before all others, and only the rows after are read.
    const TPenaltyTotals &kept = *candidate.Totals;
    // A payment dated after the kept day (a clock put back) counts only from its own day on.
    if (reading.LastPaid && *reading.LastPaid >= DateOf(kept.AsOf) + 1) {
        return false;
    }
    TPenaltyInput input;
    input.Terms = candidate.Terms;
    input.Payments.append({0, reading.Received});
    input.Rows.append({0, reading.Received + kept.Carry.Overdue});
    input.Through = DateOf(today);
    input.From = DateOf(kept.AsOf) + 1;
    const TDateTime since = DateOf(*kept.Carry.NextChange) - candidate.Terms.GraceDays - 1;
    for (const TPenaltyDue &row : reading.Rows) {
        if (row.PaymentDate < since - 1e-9) {
            continue;
        }
        input.Rows.append(row);
        // The carry is for the day after: the first row that falls due only after that day sets
        // the next change, and none after it is needed.
        if (std::floor(row.PaymentDate + 1e-9) + candidate.Terms.GraceDays > input.Through) {
            break;
        }
    }
    if (kept.CapRoom) {
        input.Room = *kept.CapRoom - kept.Accrued;
    }
    TPenaltyTotals totals = kept;
    totals.Accrued += AccruePenalties(input).Accrued;
    totals.AsOf = input.Through;
    totals.Carry = CarryAfter(input);
    *added = totals;
    return true;
}

bool TPenaltyAccrual::AddNewDays(const TPenaltyCandidate &candidate, TDateTime today, TPenaltyTotals *added)
{
    if (!candidate.Totals) {
        return false;
    }
    TPenaltyTotals totals = *candidate.Totals;
    const qint64 first = qint64(std::floor(totals.AsOf + 1e-9)) + 1;
    const qint64 last = qint64(std::floor(today + 1e-9));
    if (totals.Carry.NextChange && qint64(std::floor(*totals.Carry.NextChange + 1e-9)) <= last) {
        return false; // a row falls due in between: read the rows
    }
    std::optional<Currency> room;
    if (totals.CapRoom) {
        room = *totals.CapRoom - totals.Accrued;
    }
    for (qint64 day = first; day <= last; ++day) {
        Currency penalty = DailyPenalty(totals.Carry.Overdue, candidate.Terms.RateHundredths,
                                        DateTimeToDate(TDateTime(day)).daysInYear());
        if (room) {
            penalty = std::max(std::min(penalty, *room), Currency());
            *room -= penalty;
        }
        totals.Accrued += penalty;
    }
    totals.AsOf = DateOf(today);
    *added = totals;
    return true;
}

} // namespace quorvan
