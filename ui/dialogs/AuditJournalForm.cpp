#include "AuditJournalForm.h"

#include "AuditLog.h"
#include "FileDialog.h"
#include "FileErrors.h"
#include "FormParts.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace quorvan {

TAuditJournalForm::TAuditJournalForm(const TAuditJournalSource &source, QWidget *parent)
    : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("AuditJournalForm"));
    setWindowTitle(QStringLiteral("Журнал операций"));
    createActions();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(createFilters());
    layout->addWidget(createTable(), 1);
    layout->addLayout(createFoot());
    reload();
    // As wide as the entries want, but never past the main window it opens over.
    QSize size(1200, 640);
    if (parent) {
        size = size.boundedTo(parent->window()->size() - QSize(24, 48));
    }
    resize(size);
}

void TAuditJournalForm::createActions()
{
    ShowAction = DialogAction(this, "ShowAction", QStringLiteral("Показать"), QKeySequence(Qt::Key_Return));
    PrintAction = DialogAction(this, "PrintAction", QStringLiteral("Печать..."), QKeySequence(QKeySequence::Print));
    SaveAction = DialogAction(this, "SaveAction", QStringLiteral("Сохранить для Excel..."), QKeySequence());
    CloseAction = DialogAction(this, "CloseAction", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    connect(CloseAction, &QAction::triggered, this, &QDialog::accept);
    connect(ShowAction, &QAction::triggered, this, &TAuditJournalForm::reload);
    connect(PrintAction, &QAction::triggered, this, &TAuditJournalForm::printEntries);
    connect(SaveAction, &QAction::triggered, this, &TAuditJournalForm::saveEntries);
}

// The row of filters over the table, each box named by its label, and the button that applies them.
QHBoxLayout *TAuditJournalForm::createFilters()
{
    auto *filters = new QHBoxLayout;
    const QDate today = QDate::currentDate();
    FromEdit = new QDateEdit(today.addDays(-30), this);
    FromEdit->setObjectName(QStringLiteral("FromEdit"));
    FromEdit->setCalendarPopup(true);
    ToEdit = new QDateEdit(today, this);
    ToEdit->setObjectName(QStringLiteral("ToEdit"));
    ToEdit->setCalendarPopup(true);
    UserCombo = new QComboBox(this);
    UserCombo->setObjectName(QStringLiteral("UserCombo"));
    UserCombo->addItem(QStringLiteral("все"), QString());
    for (const QString &login : m_source.Logins) {
        UserCombo->addItem(login, login);
    }
    OperationCombo = new QComboBox(this);
    OperationCombo->setObjectName(QStringLiteral("OperationCombo"));
    OperationCombo->addItem(QStringLiteral("все"), QString());
    for (const QString &operation : m_source.Operations) {
        OperationCombo->addItem(operation, operation);
    }
    DebtorEdit = new QLineEdit(this);
    DebtorEdit->setObjectName(QStringLiteral("DebtorEdit"));
    DebtorEdit->setPlaceholderText(QStringLiteral("все"));
    DebtorEdit->setMaximumWidth(80);
    const std::pair<const char *, QWidget *> boxes[] = {{"С:", FromEdit},
                                                        {"по:", ToEdit},
                                                        {"Пользователь:", UserCombo},
                                                        {"Операция:", OperationCombo},
                                                        {"Код заёмщика:", DebtorEdit}};
    for (const auto &[caption, box] : boxes) {
        filters->addWidget(RowLabel(QString::fromUtf8(caption), box, this));
        filters->addWidget(box);
    }
    filters->addWidget(ActionButton(ShowAction, this));
    filters->addStretch();
    return filters;
}

QTableWidget *TAuditJournalForm::createTable()
{
    EntriesTable = new QTableWidget(0, 8, this);
    EntriesTable->setObjectName(QStringLiteral("EntriesTable"));
    EntriesTable->setAccessibleName(QStringLiteral("Записи журнала"));
    EntriesTable->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Время"), QStringLiteral("Пользователь"), QStringLiteral("Рабочее место"),
         QStringLiteral("Операция"), QStringLiteral("Объект"), QStringLiteral("До"), QStringLiteral("После")});
    EntriesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EntriesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    EntriesTable->setWordWrap(true);
    EntriesTable->verticalHeader()->hide();
    EntriesTable->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    EntriesTable->horizontalHeader()->setSectionResizeMode(7, QHeaderView::Stretch);
    return EntriesTable;
}

QHBoxLayout *TAuditJournalForm::createFoot()
{
    auto *foot = new QHBoxLayout;
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    foot->addWidget(CountLabel, 1);
    for (QAction *a : {PrintAction, SaveAction, CloseAction}) {
        foot->addWidget(ActionButton(a, this));
    }
    return foot;
}

void TAuditJournalForm::printEntries()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Журнал операций"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
        QTextDocument document;
        document.setHtml(AuditEntriesToHtml(m_entries, title()));
        document.print(p);
    });
    preview.exec();
}

void TAuditJournalForm::saveEntries()
{
    const QString path =
        FileDialog::GetSaveFileName(this, QStringLiteral("Сохранить журнал операций"),
                                    QStringLiteral("Журнал операций.csv"), QStringLiteral("Таблица CSV|*.csv"));
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(AuditEntriesToCsv(m_entries)) < 0) {
        QMessageBox::critical(this, QStringLiteral("Кворван"),
                              QStringLiteral("Не удалось сохранить файл %1: %2").arg(path, FileFailureReason(file)));
    }
}

TAuditFilter TAuditJournalForm::Filter() const
{
    TAuditFilter filter;
    filter.From = DateToDateTime(FromEdit->date());
    filter.To = DateToDateTime(ToEdit->date().addDays(1));
    filter.Login = UserCombo->currentData().toString();
    filter.Operation = OperationCombo->currentData().toString();
    bool ok = false;
    const int debtor = DebtorEdit->text().trimmed().toInt(&ok);
    filter.DebtorID = ok ? debtor : -1;
    return filter;
}

QString TAuditJournalForm::title() const
{
    return QStringLiteral("Журнал операций с %1 по %2")
        .arg(QLocale().toString(FromEdit->date(), QLocale::ShortFormat),
             QLocale().toString(ToEdit->date(), QLocale::ShortFormat));
}

void TAuditJournalForm::reload()
{
    m_entries = m_source.Select ? m_source.Select(Filter()) : QList<TAuditEntry>();
    EntriesTable->setRowCount(int(m_entries.size()));
    for (int row = 0; row < m_entries.size(); ++row) {
        const TAuditEntry &e = m_entries.at(row);
        const QStringList cells{QString::number(e.ID),
                                QLocale().toString(DateTimeToQDateTime(e.Moment), QLocale::ShortFormat),
                                e.Login.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(e.UserName, e.Login),
                                e.Workstation,
                                e.Operation,
                                e.ObjectKey.isEmpty() ? e.Object : QStringLiteral("%1 %2").arg(e.Object, e.ObjectKey),
                                ReadableJournalText(e.Before),
                                ReadableJournalText(e.After)};
        for (int column = 0; column < cells.size(); ++column) {
            EntriesTable->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        }
    }
    for (int column = 0; column < 6; ++column) {
        EntriesTable->resizeColumnToContents(column);
    }
    EntriesTable->resizeRowsToContents();
    CountLabel->setText(QStringLiteral("Записей: %1").arg(m_entries.size()));
}

void TAuditJournalForm::Execute()
{
    CentreOverParent(this);
    exec();
}

} // namespace quorvan
