#include "DebtLoadSettingsForm.h"

#include "DebtLoadService.h"
#include "Exceptions.h"
#include "FormParts.h"
#include "ViewInterfaces.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <tuple>

namespace quorvan {

namespace {

// A table typed into with buttons to add and remove rows under it; its caption names it.
QTableWidget *addTable(QDialog *dialog, QVBoxLayout *layout, const char *name, const QString &caption,
                       const QStringList &titles)
{
    auto *table = new QTableWidget(0, int(titles.size()), dialog);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(titles);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setVisible(false);
    table->setMinimumHeight(110);
    table->setAccessibleName(caption);
    auto *label = new QLabel(caption, dialog);
    label->setBuddy(table);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addWidget(table);
    auto *add = new QPushButton(QStringLiteral("Добавить строку"), dialog);
    add->setAccessibleName(caption + QStringLiteral(" — добавить строку"));
    auto *remove = new QPushButton(QStringLiteral("Удалить строку"), dialog);
    remove->setAccessibleName(caption + QStringLiteral(" — удалить строку"));
    QObject::connect(add, &QPushButton::clicked, table, [table] {
        const int row = table->rowCount();
        table->insertRow(row);
        for (int c = 0; c < table->columnCount(); ++c) {
            table->setItem(row, c, new QTableWidgetItem);
        }
        table->setCurrentCell(row, 0);
        table->setFocus();
        table->editItem(table->item(row, 0));
    });
    QObject::connect(remove, &QPushButton::clicked, table, [table] {
        if (table->currentRow() >= 0) {
            table->removeRow(table->currentRow());
        }
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    return table;
}

void fill(QTableWidget *table, const TDebtLoadService::TTypedCells &rows)
{
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            table->setItem(r, c, new QTableWidgetItem(rows[r].value(c)));
        }
    }
}

TDebtLoadService::TTypedCells cells(const QTableWidget *table)
{
    TDebtLoadService::TTypedCells rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(r, c);
            row << (item ? item->text() : QString());
        }
        rows.append(row);
    }
    return rows;
}

} // namespace

TDebtLoadSettingsForm::TDebtLoadSettingsForm(ICreditDebtLoadInterface &debtLoads, QWidget *parent)
    : QDialog(parent), m_debtLoads(debtLoads)
{
    setObjectName(QStringLiteral("DebtLoadSettingsForm"));
    setWindowTitle(QStringLiteral("Правила ПДН"));
    const auto [ok, cancel] = OkCancelActions(this, QStringLiteral("Сохранить"), [this] {
        if (Save()) {
            accept();
        }
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BoldNote(QStringLiteral("Показатель долговой нагрузки: правила по датам."), this));
    layout->addWidget(GreyNote(QStringLiteral("К договору применяется строка, действующая на дату договора. "
                                              "Значения установлены законом (353-ФЗ, ст. 5.1) и Банком России."),
                               this));
    RulesTable = addTable(this, layout, "DebtLoadRulesTable", QStringLiteral("ПДН по договорам с даты:"),
                          {QStringLiteral("Действует с"), QStringLiteral("Займ от, руб."),
                           QStringLiteral("Уведомление свыше, %"), QStringLiteral("Верхняя группа свыше, %")});
    BansTable = addTable(this, layout, "IncomeSourceBansTable", QStringLiteral("Запрещённые источники дохода:"),
                         {QStringLiteral("Действует с"), QStringLiteral("Источник"),
                          QStringLiteral("Для займа от, руб. (пусто — любого)")});
    ErrorLabel = AddDialogFoot(layout, this, {ok, cancel}).ErrorLine;
    ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
    resize(620, sizeHint().height());
}

bool TDebtLoadSettingsForm::Execute()
{
    const TDebtLoadSettings settings = m_debtLoads.DebtLoadSettings();
    fill(RulesTable, TDebtLoadService::RuleRows(settings));
    fill(BansTable, TDebtLoadService::BanRows(settings));
    CentreOverParent(this);
    return exec() == QDialog::Accepted;
}

bool TDebtLoadSettingsForm::Save()
{
    QString error;
    const std::optional<TDebtLoadSettings> settings =
        TDebtLoadService::ParseSettings(cells(RulesTable), cells(BansTable), &error);
    if (!settings) {
        ErrorLabel->setText(error);
        return false;
    }
    try {
        m_debtLoads.SaveDebtLoadSettings(*settings);
    } catch (const Exception &e) {
        ErrorLabel->setText(e.message());
        return false;
    }
    return true;
}

} // namespace quorvan
