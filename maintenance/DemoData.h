#pragma once

#include <QDate>
#include <QString>

namespace quorvan {

struct DemoOptions {
    int debtors = 200;
    quint32 seed = 20091;
    // The day the office "is at": contract and payment dates lie before it, delays are judged on it.
    QDate today = QDate::currentDate();
};

// Fills a new database file with a realistic office: Russian borrowers, credits with schedules
// from our own arithmetic, payments on time, late, ahead with re-plans, respites, some overdue.
// The same options give the same file.
void CreateDemoDatabase(const QString &fileName, const DemoOptions &options);
// Overdue and active-delay marks as the program itself makes them, judged as of the given day.
// The shared clock is the same afterwards as before, also when indexing fails.
void MarkDelaysAsOf(const QString &fileName, const QDate &today);

} // namespace quorvan
