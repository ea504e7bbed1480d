#include "CreditListRoutines.h"

#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

#include <algorithm>

namespace quorvan {

namespace {
constexpr int kCreditRole = Qt::UserRole + 1;
}

void SetUpCreditsListView(QTreeWidget *view)
{
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAllColumnsShowFocus(true);
    const struct {
        const char *caption;
        int width;
        bool right;
    } columns[] = {{"Код", 60, false},
                   {"№ договора", 80, true},
                   {"Дата договора", 100, true},
                   {"Сумма", 100, true},
                   {"Всего платежей", 100, true},
                   {"Досрочно", 100, true},
                   {"Просрочек всего", 100, true},
                   {"Акт. просрочек", 100, true},
                   {"Состояние", 100, true}};
    QStringList captions;
    for (const auto &c : columns) {
        captions << QString::fromUtf8(c.caption);
    }
    view->setHeaderLabels(captions);
    for (int i = 0; i < CreditColumns::Count; ++i) {
        // The widths were made for a small font; never cut a caption with a larger one.
        const int caption = view->fontMetrics().horizontalAdvance(captions.at(i)) + 16;
        view->setColumnWidth(i, std::max(columns[i].width, caption));
        view->headerItem()->setTextAlignment(i, columns[i].right ? Qt::AlignRight | Qt::AlignVCenter
                                                                 : Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void AddPenaltyColumn(QTreeWidget *view)
{
    QTreeWidgetItem *header = view->headerItem();
    const int column = view->columnCount();
    header->setText(column, QStringLiteral("Пени, руб."));
    header->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    view->setColumnWidth(column, std::max(100, view->fontMetrics().horizontalAdvance(header->text(column)) + 16));
}

void FillCreditsListView(const TCreditsList *credits, QTreeWidget *view,
                         const std::function<QString(int creditId)> &penaltyOf)
{
    if (!credits || !view) {
        return;
    }
    view->setUpdatesEnabled(false);
    view->clear();
    const QLocale locale;
    for (const auto &credit : *credits) {
        auto *item = new QTreeWidgetItem(view);
        item->setText(0, QString::number(credit->GetID()));
        item->setText(1, credit->ContractNumber);
        item->setText(2, locale.toString(DateTimeToDate(credit->ContractDate), QLocale::ShortFormat));
        item->setText(3, credit->CreditSize.toCurrencyString(locale));
        item->setText(CreditColumns::Payments, credit->PaymentsSum.toCurrencyString(locale));
        // Beside the sum of payments, which leaves it out: together they are what the office received.
        item->setText(CreditColumns::Ahead, credit->AheadPaid.toCurrencyString(locale));
        item->setText(CreditColumns::Delays, QString::number(credit->DelayCount));
        item->setText(CreditColumns::ActiveDelays, QString::number(credit->ActiveDelayCount));
        item->setText(CreditColumns::State,
                      credit->IsPaidOff() ? QStringLiteral("Погашен") : QStringLiteral("Активный"));
        for (int i = 1; i < view->columnCount(); ++i) {
            item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setData(0, kCreditRole, QVariant::fromValue(static_cast<void *>(credit.get())));
        ColorCreditListItem(view, item);
    }
    FillPenaltyColumn(view, penaltyOf);
    view->setUpdatesEnabled(true);
}

void FillPenaltyColumn(QTreeWidget *view, const std::function<QString(int creditId)> &penaltyOf)
{
    if (!view || !penaltyOf || view->columnCount() <= CreditColumns::Penalty) {
        return;
    }
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = view->topLevelItem(i);
        if (const TCredit *credit = CreditOfItem(item)) {
            item->setText(CreditColumns::Penalty, penaltyOf(credit->GetID()));
        }
    }
}

TCredit *CreditOfItem(const QTreeWidgetItem *item)
{
    return item ? static_cast<TCredit *>(item->data(0, kCreditRole).value<void *>()) : nullptr;
}

void ColorCreditListItem(QTreeWidget *view, QTreeWidgetItem *item)
{
    const TCredit *credit = CreditOfItem(item);
    if (!credit) {
        return;
    }
    QFont font = view ? view->font() : QFont();
    QColor color = view ? view->palette().color(QPalette::Text) : QColor(Qt::black);
    if (credit->IsPaidOff()) {
        color = QColor(0xC0, 0xC0, 0xC0);
    } else if (credit->ActiveDelayCount != 0) {
        color = QColor(0xFF, 0x00, 0x00);
    }
    font.setBold(credit->DelayCount >= 2);
    for (int i = 0; i < item->columnCount(); ++i) {
        item->setForeground(i, color);
        item->setFont(i, font);
    }
}

} // namespace quorvan
