#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

namespace quorvan {

// Days since 1899-12-30; the fraction is the time of day. Due dates sit at midnight,
// payment moments carry the time.
using TDateTime = double;

TDateTime DateToDateTime(const QDate &date);
TDateTime QDateTimeToDateTime(const QDateTime &dateTime);
// A day and a time of day as they are, never moved by a clock change (a local QDateTime would be,
// and asks the time-zone database each time it is made).
TDateTime DateAndTimeToDateTime(const QDate &date, const QTime &time);
// Whole milliseconds, as far as a double of this size can hold them.
QDateTime DateTimeToQDateTime(TDateTime value);
QDate DateTimeToDate(TDateTime value);
// Midnight of the day the value falls on.
TDateTime DateOf(TDateTime value);
// Same day of the month Months later, lowered to the last day of a shorter month; time kept.
TDateTime IncMonth(TDateTime value, int months = 1);
// Whole hours from Earlier to Later (truncated toward zero), on the millisecond values.
qint64 HoursBetween(TDateTime later, TDateTime earlier);
// Throws when the day does not exist in that month.
TDateTime EncodeDate(int year, int month, int day);

// The single source of "now": every rule that depends on today asks it, and tests set it.
class Clock {
public:
    // The same moment as Now(), as Qt's date and time (file names, Qt's own date arithmetic).
    static QDateTime Moment();
    static TDateTime Now() { return QDateTimeToDateTime(Moment()); }
    static TDateTime Today() { return DateToDateTime(Moment().date()); }
    // The workstation's own clock, which a moment stated for a command (a tool's "--now") never
    // moves: what the journal stamps and what "earlier than today" is judged by. Tests that fix the
    // clock fix this one too.
    static QDateTime MachineMoment();
    static TDateTime MachineNow() { return QDateTimeToDateTime(MachineMoment()); }
    static TDateTime MachineToday() { return DateToDateTime(MachineMoment().date()); }
    // The workstation's moment in UTC: what must not move with a time zone or a stated moment (a
    // sign-in lock).
    static TDateTime NowUtc();
    // Fixes the clock at a moment, the workstation's with it (tests); std::nullopt returns to the
    // system clock.
    static void SetNow(const std::optional<QDateTime> &moment);
    // Fixes only the moment the rules go by (a tool's "--now"): the workstation's clock stays.
    static void SetStatedNow(const std::optional<QDateTime> &moment);
    static void advanceSeconds(qint64 seconds);
    // The moment the clock is fixed at; empty while it follows the system clock.
    static std::optional<QDateTime> FixedNow() { return s_fixed; }

    struct TState {
        std::optional<QDateTime> Fixed, Machine;
    };
    static TState State() { return {s_fixed, s_machine}; }
    static void Restore(const TState &state)
    {
        s_fixed = state.Fixed;
        s_machine = state.Machine;
    }

private:
    static std::optional<QDateTime> s_fixed;
    static std::optional<QDateTime> s_machine;
};

// Fixes the clock for a scope and puts back what was there before (a fixed moment or the system
// clock) when the scope is left, also by an exception: a tool that judges delays "as of" a day
// must not leave the whole process living on that day.
class TClockScope {
public:
    // `stated`: the moment a command is run "as of" (the workstation's clock stays as it is).
    explicit TClockScope(const QDateTime &moment, bool stated = false) : m_saved(Clock::State())
    {
        if (stated) {
            Clock::SetStatedNow(moment);
        } else {
            Clock::SetNow(moment);
        }
    }
    ~TClockScope() { Clock::Restore(m_saved); }
    TClockScope(const TClockScope &) = delete;
    TClockScope &operator=(const TClockScope &) = delete;

private:
    Clock::TState m_saved;
};

} // namespace quorvan
