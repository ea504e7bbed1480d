#pragma once

#include "DomainObjects.h"
#include "StatementHelpers.h"

#include <optional>

namespace quorvan {

// Payment schedules, the delay marks on their rows and the indexing that keeps those marks (and
// the penalties with them) up to date.
class TScheduleStore : public TStoreBase {
public:
    explicit TScheduleStore(TConnection &connection) : TStoreBase(connection) {}

    bool LoadSchedule(int creditId, TPaymentSchedule *schedule);
    bool LoadScheduleRowForDate(int creditId, TPaymentScheduleItem *row, TDateTime moment);
    void InsertSchedule(int creditId, TPaymentSchedule *schedule);
    void InsertScheduleRow(int creditId, TPaymentScheduleItem *row);
    void UpdateScheduleRow(TPaymentScheduleItem *row);
    bool ScheduleRowExists(int scheduleId);
    void DeleteScheduleRow(int scheduleId);
    void DeleteScheduleOfCredit(int creditId);
    void SaveScheduleChanges(int creditId, TPaymentSchedule *schedule);
    bool DataBaseStateExists();
    TDateTime GetLastSchedulesDelayUpdate();
    void InsertDataBaseState(TDateTime moment);
    void UpdateDataBaseState(TDateTime moment);
    // The number of delay marks set or taken away.
    int UpdateSchedulesDelay();

private:
    int updateSchedulesDelay();
    TDateTime serverNow();
    // Inserts one row of a credit whose existence the caller has made sure of.
    void insertScheduleRow(int creditId, const TPaymentScheduleItem &row);
    // The three delay updates over every row, or, given the last run's day, only over the rows
    // whose due date lies between what that day and today call for, and those of the credits
    // listed for a recheck.
    int markDelays(TDateTime today, TDateTime soon, std::optional<TDateTime> lastDay);
};

} // namespace quorvan
