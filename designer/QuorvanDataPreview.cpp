#include "QuorvanDataPreview.h"

#include "DataPreviewDialog.h"
#include "EReportError.h"
#include "Exceptions.h"
#include "Prompts.h"
#include "Report.h"
#include "ReportManager.h"
#include "ReportTemplate.h"
#include "TemplateWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace formvane {

QString TQuorvanDataPreview::ReportNameOf(const QString &templatePath)
{
    const QString base = QFileInfo(templatePath).completeBaseName();
    for (const QString &name : quorvan::ReportNames()) {
        if (name.compare(base, Qt::CaseInsensitive) == 0) {
            return name;
        }
    }
    return QString();
}

void TQuorvanDataPreview::Build(const report::TReportTemplate &tpl, const QString &databaseFile,
                                const quorvan::TReportRequest &request,
                                const std::function<void(report::TReport &)> &show)
{
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir(folder.path()).mkpath(QStringLiteral("Reports"))) {
        throw quorvan::Exception(QStringLiteral("Не удалось создать временную папку для просмотра."));
    }
    // The report code looks its template up by the report's name; the edited one stands there.
    try {
        report::TTemplateWriter::Save(tpl, folder.filePath(QStringLiteral("Reports/%1.frf").arg(request.Name)));
    } catch (const report::EReportError &e) {
        throw quorvan::Exception(e.Message());
    }
    quorvan::TReportManager reports(folder.path());
    quorvan::RunReport(databaseFile, request, reports, show);
}

void TQuorvanDataPreview::Run(const report::TReportTemplate &tpl, const QString &templatePath, QWidget *parent)
{
    TDataPreviewDialog dialog(parent);
    dialog.SetReportName(ReportNameOf(templatePath));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    try {
        const QString name = dialog.Request().Name;
        Build(tpl, dialog.DatabaseFile(), dialog.Request(), [parent, &name](report::TReport &prepared) {
            // Told before the preview opens: a "[?Name]" on the page alone reads as a printing fault.
            const QString missing = quorvan::MissingNamesText(name, prepared.Prepared().unresolvedNames);
            if (!missing.isEmpty()) {
                TPrompts::Tell(parent, QMessageBox::Warning, QStringLiteral("Просмотр с данными"), missing);
            }
            prepared.ShowPreview(parent);
        });
    } catch (const quorvan::Exception &e) {
        TPrompts::Tell(parent, QMessageBox::Critical, QStringLiteral("Просмотр с данными"), e.message());
    }
}

} // namespace formvane
