// The designer's preview with real data: a template as edited, built over a Quorvan database
// through the same report code as the program's menu.

#include "DataAccessFacade.h"
#include "DemoData.h"
#include "Exceptions.h"
#include "TQuorvanDataPreview.h"
#include "TReport.h"
#include "TTemplateReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace formvane;

namespace {

QStringList texts(const report::TReport &prepared)
{
    QStringList all;
    for (const auto &page : prepared.prepared().pages) {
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
    quorvan::TStoredPayment payment;
    {
        quorvan::TDataAccessFacade facade;
        facade.Connection.Open(file);
        ASSERT_TRUE(facade.LoadStoredPayment(1, &payment));
    }
    // An edited copy under another file name: the preview must use it as it is in memory.
    const report::TReportTemplate tpl =
        report::TTemplateReader::load(QStringLiteral(QUORVAN_SOURCE_DIR "/Reports/PaymentReport.frf"));
    EXPECT_EQ(TQuorvanDataPreview::ReportNameOf(QStringLiteral("/x/paymentreport.frf")), QStringLiteral("PaymentReport"));
    EXPECT_EQ(TQuorvanDataPreview::ReportNameOf(QStringLiteral("/x/Мой шаблон.frf")), QString());

    quorvan::TReportRequest request;
    request.Name = QStringLiteral("PaymentReport");
    request.Payment = 1;
    QStringList shown, unresolved;
    TQuorvanDataPreview::Build(tpl, file, request, [&](report::TReport &prepared) {
        shown = texts(prepared);
        unresolved = prepared.prepared().unresolvedNames;
    });
    EXPECT_TRUE(unresolved.isEmpty()) << unresolved.join(u',').toStdString();
    EXPECT_TRUE(shown.join(u'\n').contains(QString::number(payment.OrderNumber))) << "the order number is real";

    request.Payment = 99999;
    EXPECT_THROW(TQuorvanDataPreview::Build(tpl, file, request, [](report::TReport &) {}), quorvan::Exception);
    request.Payment = 1;
    EXPECT_THROW(TQuorvanDataPreview::Build(tpl, dir.filePath(QStringLiteral("none.qdb")), request, [](report::TReport &) {}),
                 quorvan::Exception);
}

} // namespace
