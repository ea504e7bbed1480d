// The controller's report windows: the month chooser's answer and the preview's remembered zoom.

#include "ConstraintedEdit.h"
#include "ControllerDialogs.h"
#include "PreviewDialog.h"
#include "Report.h"
#include "SelectMonthForm.h"
#include "SettingsManager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorvan;

namespace {

TEST(ReportDialogs, MonthChooserGivesMonthAndYearOrNothingWhenCancelled)
{
    TControllerDialogs dialogs(nullptr);
    auto play = [](bool confirm) {
        QTimer::singleShot(0, [confirm] {
            auto *form = qobject_cast<TSelectMonthForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->MonthComboBox->setCurrentIndex(4);
            form->YearEdit->setText(QStringLiteral("2009"));
            confirm ? form->accept() : form->reject();
        });
    };
    int month = 1, year = 2000;
    play(false);
    EXPECT_FALSE(dialogs.SelectMonth(month, year));
    EXPECT_EQ(month, 1);
    play(true);
    ASSERT_TRUE(dialogs.SelectMonth(month, year));
    EXPECT_EQ(month, 5);
    EXPECT_EQ(year, 2009);
}

TEST(ReportDialogs, PreviewOpensAtTheZoomTheLastOneWasLeftAt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Probe.frf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<report version=\"1\"><band type=\"summary\"><text width=\"50\">Проба</text></band></report>");
    }
    report::TReport probe;
    probe.Load(path);
    probe.Prepare();
    TSimpleSettingsManager settings;
    settings.FileName = dir.filePath(QStringLiteral("quorvan.ini"));
    TControllerDialogs dialogs(nullptr);
    dialogs.Settings = &settings;

    using Zoom = report::TPreviewDialog::Zoom;
    std::vector<Zoom> opened;
    auto show = [&](QAction *report::TPreviewDialog::*choice) {
        QTimer::singleShot(0, [&opened, choice] {
            auto *preview = qobject_cast<report::TPreviewDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            opened.push_back(preview->ZoomMode());
            (preview->*choice)->trigger();
            preview->CloseAction->trigger();
        });
        dialogs.ShowReport(probe, QStringLiteral("Probe"));
    };
    show(&report::TPreviewDialog::ActualSizeAction);
    show(&report::TPreviewDialog::FitPageAction);
    show(&report::TPreviewDialog::FitPageAction);
    EXPECT_EQ(opened, (std::vector<Zoom>{Zoom::FitWidth, Zoom::Actual, Zoom::FitPage}));
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Preview"), QStringLiteral("Zoom"), QString())->GetValue(),
              QStringLiteral("FitPage"));
}

} // namespace
