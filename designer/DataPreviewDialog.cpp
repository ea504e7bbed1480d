/*
 * Asks for a database file, a report and the keys or dates that report takes, and hands the
 * answers back as a path and a request. The constructor builds the form, shows the rows the chosen
 * report needs and fills the path and the keys from QSettings; accept() writes the same settings
 * back. The caller may preselect a report by its template name, and reads the answers from the
 * live widgets, so the dialog object must still exist at that point.
 */
#include "DataPreviewDialog.h"

#include "ReportService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace formvane {

namespace {

// Zero stands for "no key": as the minimum it is shown as a dash, and Request() turns it into an
// empty optional.
QSpinBox *KeyBox(const char *name, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 999999999);
    box->setSpecialValueText(QStringLiteral("—"));
    return box;
}

// A form row whose label names its box for screen readers too.
void AddRow(QFormLayout *form, const QString &label, QWidget *field, QWidget *box = nullptr)
{
    // The form gets its parent widget when addLayout() runs, after the rows are added, so the
    // label starts without a parent and is adopted then.
    auto *caption = new QLabel(label, form->parentWidget());
    // In the database row the field is a plain container, so focus and the accessible name must go
    // to the line edit inside it.
    caption->setBuddy(box ? box : field);
    (box ? box : field)->setAccessibleName(label);
    form->addRow(caption, field);
}

} // namespace

TDataPreviewDialog::TDataPreviewDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DataPreviewDialog"));
    setWindowTitle(QStringLiteral("Просмотр с данными"));
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("Отчёт будет построен по базе данных Кворвана так же, как в программе, "
                                           "по шаблону в его нынешнем виде."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *form = new QFormLayout;
    auto *fileRow = new QWidget(this);
    auto *fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    DatabaseEdit = new QLineEdit(fileRow);
    DatabaseEdit->setObjectName(QStringLiteral("DatabaseEdit"));
    auto *browse = new QToolButton(fileRow);
    browse->setText(QStringLiteral("..."));
    browse->setAccessibleName(QStringLiteral("Выбрать файл базы данных"));
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString chosen =
            QFileDialog::getOpenFileName(this, QStringLiteral("База данных Кворвана"), DatabaseEdit->text(),
                                         QStringLiteral("Базы данных (*.s3db *.qdb *.db);;Все файлы (*)"));
        // A cancelled file dialog returns an empty string, and the path already entered is kept.
        if (!chosen.isEmpty()) {
            DatabaseEdit->setText(chosen);
        }
    });
    fileLayout->addWidget(DatabaseEdit, 1);
    fileLayout->addWidget(browse);
    AddRow(form, QStringLiteral("База данных:"), fileRow, DatabaseEdit);
    ReportComboBox = new QComboBox(this);
    ReportComboBox->setObjectName(QStringLiteral("ReportComboBox"));
    // The menu's names for the person; the template's name travels with each.
    for (const QString &name : quorvan::ReportNames()) {
        ReportComboBox->addItem(quorvan::TReportService::ReportCaption(name), name);
    }
    AddRow(form, QStringLiteral("Отчёт:"), ReportComboBox);
    CreditSpin = KeyBox("CreditSpin", this);
    PaymentSpin = KeyBox("PaymentSpin", this);
    DebtorSpin = KeyBox("DebtorSpin", this);
    AddRow(form, QStringLiteral("Код кредита:"), CreditSpin);
    AddRow(form, QStringLiteral("Код платежа:"), PaymentSpin);
    AddRow(form, QStringLiteral("Код должника:"), DebtorSpin);
    DateEdit = new QDateEdit(QDate::currentDate(), this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setCalendarPopup(true);
    // The box holds a full date although it shows month and year; Request() ignores the day.
    MonthEdit = new QDateEdit(QDate::currentDate(), this);
    MonthEdit->setObjectName(QStringLiteral("MonthEdit"));
    MonthEdit->setDisplayFormat(QStringLiteral("MM.yyyy"));
    AddRow(form, QStringLiteral("Дата:"), DateEdit);
    AddRow(form, QStringLiteral("Месяц:"), MonthEdit);
    layout->addLayout(form);
    // Only what the chosen report asks for is asked: a statement names a borrower (and, when they
    // have several, the contract), a receipt a payment, a daily list a date.
    const auto showNeeded = [this, form] {
        // The answer is compared as one whole string: "--debtor" shows the debtor and credit rows,
        // "--credit" the credit row alone, and a value that matches nothing hides all five rows.
        const QString needs = quorvan::TReportService::ReportNeeds(ReportComboBox->currentData().toString());
        form->setRowVisible(DebtorSpin, needs == QLatin1String("--debtor"));
        form->setRowVisible(CreditSpin, needs == QLatin1String("--credit") || needs == QLatin1String("--debtor"));
        form->setRowVisible(PaymentSpin, needs == QLatin1String("--payment"));
        form->setRowVisible(DateEdit, needs == QLatin1String("--date"));
        form->setRowVisible(MonthEdit, needs == QLatin1String("--month"));
        adjustSize();
    };
    connect(ReportComboBox, &QComboBox::currentIndexChanged, this, showNeeded);
    // The first item became current before the signal was connected, so the rows must be set once
    // by hand.
    showNeeded();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Построить"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // QDialog::accept is virtual, so this connection reaches the override below and the answers
    // are saved.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    QSettings settings;
    DatabaseEdit->setText(settings.value(QStringLiteral("preview/database")).toString());
    CreditSpin->setValue(settings.value(QStringLiteral("preview/credit"), 1).toInt());
    PaymentSpin->setValue(settings.value(QStringLiteral("preview/payment"), 1).toInt());
    DebtorSpin->setValue(settings.value(QStringLiteral("preview/debtor"), 1).toInt());
    resize(480, sizeHint().height());
}

void TDataPreviewDialog::SetReportName(const QString &name)
{
    // The search goes through the item data, which is the template's name, not the caption. An
    // unknown name gives -1 and leaves the choice as it was.
    const int index = ReportComboBox->findData(name);
    if (index >= 0) {
        ReportComboBox->setCurrentIndex(index);
    }
}

QString TDataPreviewDialog::DatabaseFile() const
{
    return DatabaseEdit->text().trimmed();
}

// Hidden rows are read as well: a payment report's request still carries the credit and debtor
// keys when their boxes are above zero.
quorvan::TReportRequest TDataPreviewDialog::Request() const
{
    quorvan::TReportRequest r;
    r.Name = ReportComboBox->currentData().toString();
    auto key = [](const QSpinBox *box) { return box->value() > 0 ? std::optional<int>(box->value()) : std::nullopt; };
    r.Credit = key(CreditSpin);
    r.Payment = key(PaymentSpin);
    r.Debtor = key(DebtorSpin);
    r.Date = DateEdit->date();
    // Month comes first in the pair: March 2024 becomes (3, 2024).
    r.Month = std::make_pair(MonthEdit->date().month(), MonthEdit->date().year());
    return r;
}

void TDataPreviewDialog::accept()
{
    // Saving happens on acceptance alone, so Cancel leaves the earlier answers in place. The dates
    // are not stored and start from today in a new dialog.
    QSettings settings;
    settings.setValue(QStringLiteral("preview/database"), DatabaseFile());
    settings.setValue(QStringLiteral("preview/credit"), CreditSpin->value());
    settings.setValue(QStringLiteral("preview/payment"), PaymentSpin->value());
    settings.setValue(QStringLiteral("preview/debtor"), DebtorSpin->value());
    QDialog::accept();
}

} // namespace formvane
