// The designer's preview with real data: a template as edited, built over a Quorvan database
// through the same report code as the program's menu.

#include "DataAccessFacade.h"
#include "DemoData.h"
#include "Exceptions.h"
#include "Query.h"
#include "QuorvanDataPreview.h"
#include "Report.h"
#include "ReportManager.h"
#include "ReportRunner.h"
#include "TemplateReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace formvane;

namespace {

// Gathers the text items in page and drawing order. Positions, fonts and other kinds of items are
// left out, so two reports compare equal when they say the same words in the same order.
QStringList Texts(const report::TReport &prepared)
{
    QStringList all;
    for (const auto &page : prepared.Prepared().pages) {
        for (const auto &item : page.items) {
            if (item.type == report::TDrawItem::Type::Text) {
                all << item.text;
            }
        }
    }
    return all;
}

TEST(DataPreviewTest, ATemplateIsFilledFromTheDatabaseAsInTheProgram)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("office.qdb"));
    quorvan::DemoOptions options;
    options.debtors = 20;
    options.today = QDate(2009, 6, 1);
    quorvan::CreateDemoDatabase(file, options);
    // Read straight from the database, to give the test an expected value that does not come from
    // the preview.
    quorvan::TStoredPayment payment;
    {
        // The inner scope destroys the facade before the preview is given the same file.
        quorvan::TDataAccessFacade facade;
        facade.Connection.Open(file);
        ASSERT_TRUE(facade.LoadStoredPayment(1, &payment));
    }
    // An edited copy under another file name: the preview must use it as it is in memory.
    const report::TReportTemplate tpl =
        report::TTemplateReader::Load(QStringLiteral(QUORVAN_SOURCE_DIR "/Reports/PaymentReport.frf"));
    // The lookup ignores case and returns the report's own spelling; a file name that matches no
    // report gives an empty string.
    EXPECT_EQ(TQuorvanDataPreview::ReportNameOf(QStringLiteral("/x/paymentreport.frf")),
              QStringLiteral("PaymentReport"));
    EXPECT_EQ(TQuorvanDataPreview::ReportNameOf(QStringLiteral("/x/Мой шаблон.frf")), QString());

    quorvan::TReportRequest request;
    request.Name = QStringLiteral("PaymentReport");
    request.Payment = 1;
    QStringList shown, unresolved;
    // The callback copies out what the checks need, and they rely on it having run by the time
    // Build returns.
    TQuorvanDataPreview::Build(tpl, file, request, [&](report::TReport &prepared) {
        shown = Texts(prepared);
        unresolved = prepared.Prepared().unresolvedNames;
    });
    EXPECT_TRUE(unresolved.isEmpty()) << unresolved.join(u',').toStdString();
    // Also catches a callback that never ran: shown would be empty and fail here, while the check
    // for unresolved names would pass.
    EXPECT_TRUE(shown.join(u'\n').contains(QString::number(payment.OrderNumber))) << "the order number is real";

    // A payment number absent from the demo data must raise an error and not give a blank page. It
    // is set back to 1 afterwards, so that the next failure can come only from the missing
    // database file.
    request.Payment = 99999;
    EXPECT_THROW(TQuorvanDataPreview::Build(tpl, file, request, [](report::TReport &) {}), quorvan::Exception);
    request.Payment = 1;
    EXPECT_THROW(
        TQuorvanDataPreview::Build(tpl, dir.filePath(QStringLiteral("none.qdb")), request, [](report::TReport &) {}),
        quorvan::Exception);
}

// Every shipped template, unchanged, previewed with data gives the page the program prints
// (the database tool's path: the shipped Reports folder), with nothing left unfilled.
TEST(DataPreviewTest, EveryShippedTemplatePreviewsAsTheProgramPrintsIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("office.qdb"));
    quorvan::DemoOptions options;
    options.debtors = 30;
    options.today = QDate(2009, 6, 1);
    quorvan::CreateDemoDatabase(file, options);
    int debtor = -1;
    {
        quorvan::TDataAccessFacade facade;
        facade.Connection.Open(file);
        // The debtor is looked up as the owner of credit 1, so the request names a matching pair.
        // The query is declared after the facade and is therefore destroyed before the connection
        // it uses.
        quorvan::TQuery owner(facade.Connection, {QStringLiteral("SELECT DebtorID FROM Credits WHERE CreditID = 1")});
        // Stops the test when there is no row, since Value(0) below needs one.
        ASSERT_TRUE(owner.Next());
        debtor = static_cast<int>(owner.Value(0).AsInteger());
    }
    quorvan::TReportManager shipped(QStringLiteral(QUORVAN_SOURCE_DIR));
    for (const QString &name : quorvan::ReportNames()) {
        SCOPED_TRACE(name.toStdString());
        // Every report gets the same full set of parameters, so the loop need not know which of
        // them a given report uses.
        quorvan::TReportRequest request;
        request.Name = name;
        request.Credit = 1;
        request.Payment = 1;
        request.Debtor = debtor;
        request.Date = QDate(2009, 5, 11);
        request.Month = std::make_pair(5, 2009);
        // A fixed moment keeps the two runs from differing through the clock.
        request.Now = QDateTime(QDate(2009, 6, 1), QTime(10, 0));
        // Declared inside the loop, so that one report's texts cannot stand in for the next one's.
        QStringList printed, previewed, unresolved;
        quorvan::RunReport(file, request, shipped, [&](report::TReport &prepared) { printed = Texts(prepared); });
        const report::TReportTemplate tpl =
            report::TTemplateReader::Load(QStringLiteral(QUORVAN_SOURCE_DIR "/Reports/%1.frf").arg(name));
        TQuorvanDataPreview::Build(tpl, file, request, [&](report::TReport &prepared) {
            previewed = Texts(prepared);
            unresolved = prepared.Prepared().unresolvedNames;
        });
        // Without this, two empty lists would pass the comparison below.
        EXPECT_FALSE(printed.isEmpty());
        EXPECT_EQ(previewed, printed);
        EXPECT_TRUE(unresolved.isEmpty()) << unresolved.join(u',').toStdString();
        // "[?" opens the mark that stands on the page in place of an unknown name, so this checks
        // the page itself and not only the reported list.
        EXPECT_FALSE(previewed.join(u'\n').contains(QStringLiteral("[?"))) << previewed.join(u'\n').toStdString();
    }
}

// A template naming what the data lacks: the preview still builds, and says in Russian which names.
TEST(DataPreviewTest, WhatTheDataLacksIsNamedInRussian)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("office.qdb"));
    quorvan::DemoOptions options;
    options.debtors = 5;
    options.today = QDate(2009, 6, 1);
    quorvan::CreateDemoDatabase(file, options);
    QFile source(QStringLiteral(QUORVAN_SOURCE_DIR "/Reports/Statistics.frf"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    // Renames two fields to names the data does not have. If the template stopped using the
    // original names, nothing would be replaced and the expected message below would not match.
    text.replace("[CompanyName]", "[CompanyTitle]").replace("[DebtorsCount]", "[Borrowers]");
    // Parsing from memory spares writing the altered template to disk.
    const report::TReportTemplate tpl = report::TTemplateReader::Parse(text, QStringLiteral("Statistics.frf"));
    quorvan::TReportRequest request;
    request.Name = QStringLiteral("Statistics");
    QString missing;
    // The missing names are handed to the callback and are not raised as an error, so the message
    // is put together there.
    TQuorvanDataPreview::Build(tpl, file, request, [&](report::TReport &prepared) {
        missing = quorvan::MissingNamesText(request.Name, prepared.Prepared().unresolvedNames);
    });
    EXPECT_EQ(missing, QStringLiteral("В данных отчёта Statistics нет полей или переменных, которые называет шаблон: "
                                      "CompanyTitle, Borrowers. На странице вместо них стоит «[?имя]». Проверьте "
                                      "написание имён в шаблоне."));
    // An empty list gives an empty text, so the result itself tells whether anything is missing.
    EXPECT_EQ(quorvan::MissingNamesText(request.Name, {}), QString());
}

} // namespace
