#pragma once

#include "ScheduleArithmetic.h"
#include "DataAccessFacade.h"
#include "SchemaScript.h"

#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace quorvan::test {

// A fresh database file per test, made by our own schema script, opened on a facade of its own.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("office.qdb"));
        CreateEmptyDatabase(path);
        facade.Connection.Open(path);
        Clock::setNow(QDateTime(QDate(2009, 3, 10), QTime(9, 0)));
    }
    void TearDown() override { Clock::setNow(std::nullopt); }

    // Direct access to the file, for checks the facade has no statement for.
    SQLite::Database raw() { return SQLite::Database(path.toStdString(), SQLite::OPEN_READWRITE, 5000); }
    qint64 scalar(const char *sql) { return raw().execAndGet(sql).getInt64(); }
    std::string text(const char *sql) { return raw().execAndGet(sql).getString(); }

    TDebtor addDebtor(const QString &surname, const QString &name = QStringLiteral("Иван"))
    {
        TDebtor d;
        d.Surname = surname;
        d.Name = name;
        d.PatronymicName = QStringLiteral("Петрович");
        facade.InsertDebtor(&d);
        return d;
    }

    // A credit whose rows fall on the 11th of each month from 11 March 2009, stored with its schedule.
    std::unique_ptr<TCredit> addCredit(int debtorId, const char *size = "10000", int period = 12, int day = 11,
                                       QDate contract = QDate(2009, 2, 20))
    {
        auto credit = std::make_unique<TCredit>();
        credit->CreditSize = *Currency::fromStoredText(QString::fromLatin1(size));
        credit->YearPercent = 12;
        credit->CreditPeriod = period;
        credit->PaymentDay = day;
        credit->ContractNumber = QStringLiteral("Д-%1").arg(debtorId);
        credit->ContractDate = DateToDateTime(contract);
        TPaymentSchedule schedule;
        BuildSchedule(&schedule, credit.get(), credit->ContractDate);
        facade.InsertCredit(debtorId, credit.get());
        facade.InsertSchedule(credit->GetID(), &schedule);
        return credit;
    }

    void pay(int creditId, const char *sum, QDateTime when, const char *ahead = "0")
    {
        TPaymentHistoryItem p;
        p.PaymentDate = QDateTimeToDateTime(when);
        p.PaymentSum = *Currency::fromStoredText(QString::fromLatin1(sum));
        p.AheadSum = *Currency::fromStoredText(QString::fromLatin1(ahead));
        facade.InsertPayment(creditId, &p);
    }

    QTemporaryDir dir;
    QString path;
    TDataAccessFacade facade;
};

} // namespace quorvan::test
