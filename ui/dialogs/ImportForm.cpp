/*
 * Lets the user pick a table file, shows what the import makes of each row and then imports the
 * valid ones. LoadFile asks the IImportInterface given to Execute for a TImportPlan, and
 * fillPreview draws the table, the summary and the state of the import button from that plan.
 * ImportActionExecute passes the same plan back, so what was previewed is what gets submitted.
 * Errors of the file as a whole travel inside the plan as FileProblem, while errors of the import
 * itself appear in a message box.
 */
#include "ImportForm.h"

#include "ErrorBox.h"
#include "Exceptions.h"
#include "FileDialog.h"
#include "FormParts.h"
#include "MessageBox.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorvan {

TImportForm::TImportForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Импорт должников и кредитов"));
    setSizeGripEnabled(true);
    ChooseFileAction =
        DialogAction(this, "ChooseFileAction", QStringLiteral("Выбрать файл..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveTemplateAction =
        DialogAction(this, "SaveTemplateAction", QStringLiteral("Сохранить шаблон..."), QKeySequence());
    ImportAction = DialogAction(this, "ImportAction", QStringLiteral("Импортировать"), QKeySequence());
    CloseAction = DialogAction(this, "CloseAction", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    // The dialog's result tells the caller whether anything was imported while it was open:
    // Accepted after at least one successful ImportRows call, Rejected otherwise. Esc runs this
    // same action.
    connect(CloseAction, &QAction::triggered, this, [this] { m_imported ? accept() : reject(); });
    connect(ChooseFileAction, &QAction::triggered, this, [this] {
        const QString path = FileDialog::GetOpenFileName(this, QStringLiteral("Файл для импорта"), FileEdit->text(),
                                                         QStringLiteral("Таблицы CSV и Excel|*.csv;*.xlsx"));
        // An empty path means no file was picked, and the file and preview already on screen stay
        // as they are.
        if (!path.isEmpty()) {
            LoadFile(path);
        }
    });
    connect(SaveTemplateAction, &QAction::triggered, this, [this] {
        QString path =
            FileDialog::GetSaveFileName(this, QStringLiteral("Сохранить шаблон"), QStringLiteral("Шаблон импорта.xlsx"),
                                        QStringLiteral("Книга Excel|*.xlsx|Текст CSV для Excel|*.csv"));
        if (path.isEmpty()) {
            return;
        }
        // A name typed without an extension gets .xlsx, so "шаблон" becomes "шаблон.xlsx". A name
        // that already has a suffix is left alone, which keeps a chosen .csv.
        if (QFileInfo(path).suffix().isEmpty()) {
            path += QStringLiteral(".xlsx");
        }
        try {
            TImportService::WriteTemplate(path);
        } catch (const Exception &e) {
            ShowErrorBox(this, e.message());
        }
    });
    connect(ImportAction, &QAction::triggered, this, &TImportForm::ImportActionExecute);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        GreyNote(QStringLiteral("Одна строка файла — один кредит. Столбцы находятся по названиям в первой строке: "
                                "возьмите за образец шаблон. Дата договора — ДД.ММ.ГГГГ; столбец «Уже выплачено» "
                                "можно не заполнять."),
                 this));
    auto *fileRow = new QHBoxLayout;
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    // The path can change only through LoadFile, so the field and the previewed plan belong to the
    // same file.
    FileEdit->setReadOnly(true);
    fileRow->addWidget(RowLabel(QStringLiteral("Файл:"), FileEdit, this));
    fileRow->addWidget(FileEdit, 1);
    fileRow->addWidget(ActionButton(ChooseFileAction, this));
    fileRow->addWidget(ActionButton(SaveTemplateAction, this));
    layout->addLayout(fileRow);
    PreviewGrid = new QTableWidget(this);
    PreviewGrid->setObjectName(QStringLiteral("PreviewGrid"));
    PreviewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PreviewGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PreviewGrid->verticalHeader()->hide();
    PreviewGrid->verticalHeader()->setDefaultSectionSize(PreviewGrid->fontMetrics().height() + 6);
    PreviewGrid->setWordWrap(false);
    layout->addWidget(RowLabel(QStringLiteral("Строки файла:"), PreviewGrid, this));
    layout->addWidget(PreviewGrid, 1);
    SummaryLabel = BoldNote(QString(), this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    layout->addWidget(SummaryLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ActionButton(ImportAction, this));
    buttons->addWidget(ActionButton(CloseAction, this));
    layout->addLayout(buttons);
    // Nothing is loaded yet. From here on fillPreview decides when the button may be used.
    ImportAction->setEnabled(false);
    resize(980, 560);
}

// Runs the dialog modally over the given import. The pointer is stored but not owned, so the
// object has to outlive the dialog's use. A null import is refused before anything is shown.
void TImportForm::Execute(IImportInterface *import)
{
    if (!import) {
        throw Exception(QStringLiteral("Импорт не задан."));
    }
    m_import = import;
    CentreOverParent(this);
    exec();
}

// Needs m_import to be set, because it is used without a check. A file that cannot be read still
// ends in fillPreview, so the screen changes in the same way for good and bad files.
void TImportForm::LoadFile(const QString &path)
{
    FileEdit->setText(path);
    // Emptied before the check: if CheckImportFile throws, the assignment below never happens, and
    // the rows of the previous file would otherwise remain and could be imported under the new
    // file's name.
    m_plan = TImportPlan();
    try {
        m_plan = m_import->CheckImportFile(path);
    } catch (const Exception &e) {
        m_plan.FileProblem = e.message();
    }
    fillPreview();
}

// Rebuilds the whole grid from m_plan, so it can be called after each load. The order of titles
// and the order of cells below have to match, 13 entries each; the column numbers used for colour
// and alignment depend on that order too.
void TImportForm::fillPreview()
{
    const QStringList titles{
        QStringLiteral("Строка"),       QStringLiteral("Состояние"),     QStringLiteral("Фамилия"),
        QStringLiteral("Имя"),          QStringLiteral("Отчество"),      QStringLiteral("Паспорт"),
        QStringLiteral("Договор"),      QStringLiteral("Дата договора"), QStringLiteral("Сумма"),
        QStringLiteral("Срок, мес"),    QStringLiteral("Ставка, %"),     QStringLiteral("Число выплаты"),
        QStringLiteral("Уже выплачено")};
    // clear() also removes the header items, so the titles have to be set again after it.
    PreviewGrid->clear();
    PreviewGrid->setColumnCount(static_cast<int>(titles.size()));
    PreviewGrid->setHorizontalHeaderLabels(titles);
    PreviewGrid->setRowCount(static_cast<int>(m_plan.Rows.size()));
    const QLocale locale;
    int r = 0;
    for (const TImportRow &row : m_plan.Rows) {
        // An empty Problem marks a row as ready. Otherwise the problem text itself takes the place
        // of the status in the second column.
        const bool ok = row.Problem.isEmpty();
        // Absent values are shown as blanks: a zero contract date and a zero repaid sum give empty
        // cells, and trimmed() removes the lone space left when passport series and number are
        // both empty. ExistingDebtor of 0 or more adds the note that the debtor is already in the
        // database.
        const QStringList cells{QString::number(row.Line),
                                ok ? (row.ExistingDebtor >= 0 ? QStringLiteral("к импорту (должник уже есть в базе)")
                                                              : QStringLiteral("к импорту"))
                                   : row.Problem,
                                row.Debtor.Surname,
                                row.Debtor.Name,
                                row.Debtor.PatronymicName,
                                (row.Debtor.PassportSeries + QLatin1Char(' ') + row.Debtor.PassportNumber).trimmed(),
                                row.Credit.ContractNumber,
                                row.Credit.ContractDate != 0
                                    ? locale.toString(DateTimeToDate(row.Credit.ContractDate), QLocale::ShortFormat)
                                    : QString(),
                                row.Credit.CreditSize.toDisplayString(locale),
                                QString::number(row.Credit.CreditPeriod),
                                QString::number(row.Credit.YearPercent),
                                QString::number(row.Credit.PaymentDay),
                                row.Repaid.raw() != 0 ? row.Repaid.toDisplayString(locale) : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == 1) {
                item->setForeground(ok ? QColor(0x1b, 0x6e, 0x20) : QColor(0xb0, 0x00, 0x20));
            }
            // Right-aligns the line number and columns 8 to 12, from the credit sum to the amount
            // already repaid, so that digits line up.
            if (c == 0 || c >= 8) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The grid takes ownership of the item, and setRowCount or clear() deletes it on the
            // next load.
            PreviewGrid->setItem(r, c, item);
        }
        ++r;
    }
    PreviewGrid->resizeColumnsToContents();
    const int valid = m_plan.ValidCount();
    if (!m_plan.FileProblem.isEmpty()) {
        SummaryLabel->setText(m_plan.FileProblem);
    } else {
        SummaryLabel->setText(QStringLiteral("К импорту готово строк: %1 из %2; остальные будут пропущены.")
                                  .arg(valid)
                                  .arg(m_plan.Rows.size()));
    }
    // Both conditions are needed: a problem with the file blocks the import even if the plan holds
    // rows, and a readable file without valid rows leaves nothing to import.
    ImportAction->setEnabled(m_plan.FileProblem.isEmpty() && valid > 0);
}

// Submits the whole plan, including the rows with problems, and reports the counts that come back.
void TImportForm::ImportActionExecute()
{
    if (!m_import || m_plan.ValidCount() == 0) {
        return;
    }
    TImportResult result;
    try {
        result = m_import->ImportRows(m_plan);
    } catch (const Exception &e) {
        ShowErrorBox(this, e.message());
        // Leaves the plan, the preview and the enabled button as they were, so the user can try
        // again without choosing the file anew.
        return;
    }
    // Never reset, so closing still reports success if another file is loaded afterwards and not
    // imported.
    m_imported = true;
    QStringList skipped;
    for (const TImportRow &row : m_plan.Rows) {
        // At most 15 reasons are listed, to keep the message box at a readable height. With 20 bad
        // rows the text has 15 lines followed by an ellipsis.
        if (!row.Problem.isEmpty() && skipped.size() < 15) {
            // The problem text is inserted last, so a percent sign with a digit inside it is not
            // mistaken for a placeholder.
            skipped << QStringLiteral("строка %1: %2").arg(row.Line).arg(row.Problem);
        }
    }
    QString text =
        QStringLiteral("Импортировано кредитов: %1, пропущено строк: %2.").arg(result.Imported).arg(result.Skipped);
    if (!skipped.isEmpty()) {
        text += QStringLiteral("\n\nПропущены:\n") + skipped.join(u'\n');
        if (result.Skipped > skipped.size()) {
            text += QStringLiteral("\n…");
        }
    }
    MessageBox::Information(this, QStringLiteral("Импорт"), text);
    // Keeps a second click from importing the same plan again. Loading a file, even the same one,
    // lets fillPreview decide anew.
    ImportAction->setEnabled(false);
    SummaryLabel->setText(
        QStringLiteral("Импортировано кредитов: %1, пропущено строк: %2.").arg(result.Imported).arg(result.Skipped));
}

} // namespace quorvan
