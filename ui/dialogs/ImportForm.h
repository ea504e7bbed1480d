#pragma once

#include "ViewInterfaces.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace quorvan {

// "Импорт должников и кредитов": a CSV or .xlsx file chosen, every row shown with what the import
// found in it (ready, or the reason it is skipped), the valid rows imported at once, and what was
// done reported. A template with the column titles can be saved from here.
class TImportForm : public QDialog {
    Q_OBJECT
public:
    explicit TImportForm(QWidget *parent = nullptr);
    void Execute(IImportInterface *import);
    // Reads and checks the file, filling the preview (also what a test calls instead of choosing).
    void LoadFile(const QString &path);

    QLineEdit *FileEdit = nullptr;
    QTableWidget *PreviewGrid = nullptr;
    QLabel *SummaryLabel = nullptr;
    QAction *ChooseFileAction = nullptr, *SaveTemplateAction = nullptr, *ImportAction = nullptr, *CloseAction = nullptr;

private:
    void fillPreview();
    void ImportActionExecute();

    IImportInterface *m_import = nullptr;
    TImportPlan m_plan;
    bool m_imported = false;
};

} // namespace quorvan
