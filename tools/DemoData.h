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

} // namespace quorvan
