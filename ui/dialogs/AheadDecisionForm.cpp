#include "AheadDecisionForm.h"

#include "ErrorBox.h"
#include "Exceptions.h"
#include "FormParts.h"
#include "PaymentService.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorvan {

TAheadDecisionForm::TAheadDecisionForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AheadDecisionForm"));
    setWindowTitle(QStringLiteral("Опережение"));
    createActions();
    auto *layout = new QVBoxLayout(this);
    addChoice(layout);
    addLists(layout);
    addFoot(layout);
    resize(794, 505);
}

// Unlike the other dialogs' OK and Cancel, these have no shortcuts of their own: Return does not
// confirm a new schedule, and Escape closes the dialog as it closes any.
void TAheadDecisionForm::createActions()
{
    OkAction = new QAction(QStringLiteral("OK"), this);
    OkAction->setObjectName(QStringLiteral("OkAction"));
    CancelAction = new QAction(QStringLiteral("Отмена"), this);
    CancelAction->setObjectName(QStringLiteral("CancelAction"));
    connect(OkAction, &QAction::triggered, this, [this] {
        // The work schedule must match the final choice; a choice that cannot be computed is
        // shown and the dialog ends without a decision.
        if (recompute()) {
            accept();
        } else {
            reject();
        }
    });
    connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
}

// The sum ahead and the three things that can be done with it.
void TAheadDecisionForm::addChoice(QVBoxLayout *layout)
{
    layout->addWidget(BoldNote(QStringLiteral("Платеж опережает график выплат."), this));
    layout->addWidget(GreyNote(QStringLiteral("Укажите, что сделать с опережением."), this));
    auto *amountRow = new QHBoxLayout;
    AheadAmountEdit = new QLineEdit(this);
    AheadAmountEdit->setObjectName(QStringLiteral("AheadAmountEdit"));
    AheadAmountEdit->setReadOnly(true);
    // It only shows the figure: Tab and the first focus go to the choice.
    AheadAmountEdit->setFocusPolicy(Qt::ClickFocus);
    AheadAmountEdit->setFrame(false);
    AheadAmountEdit->setStyleSheet(QStringLiteral("background: transparent; color: green; font-weight: bold"));
    amountRow->addWidget(RowLabel(QStringLiteral("Опережение:"), AheadAmountEdit, this));
    amountRow->addWidget(AheadAmountEdit, 1);
    layout->addLayout(amountRow);

    JustLeaveRadioButton = new QRadioButton(QStringLiteral("Оставить опережение в счет следующих платежей"), this);
    JustLeaveRadioButton->setObjectName(QStringLiteral("JustLeaveRadioButton"));
    ReduceAnnuaRadioButton = new QRadioButton(QStringLiteral("Пересчитать график выплат"), this);
    ReduceAnnuaRadioButton->setObjectName(QStringLiteral("ReduceAnnuaRadioButton"));
    ShortenTermRadioButton = new QRadioButton(QStringLiteral("Сократить срок кредита"), this);
    ShortenTermRadioButton->setObjectName(QStringLiteral("ShortenTermRadioButton"));
    JustLeaveRadioButton->setChecked(true);
    auto *group = new QButtonGroup(this);
    for (QRadioButton *button : {JustLeaveRadioButton, ReduceAnnuaRadioButton, ShortenTermRadioButton}) {
        button->setAccessibleName(button->text());
        group->addButton(button);
        connect(button, &QRadioButton::clicked, this, [this] { recompute(); });
    }
    layout->addWidget(JustLeaveRadioButton);
    auto *recalcRow = new QHBoxLayout;
    recalcRow->addWidget(ReduceAnnuaRadioButton);
    CreditCloseIfRecalcLabel =
        new QLabel(QStringLiteral("Если пересчитать график, то кредит будет сразу закрыт."), this);
    CreditCloseIfRecalcLabel->setObjectName(QStringLiteral("CreditCloseIfRecalcLabel"));
    CreditCloseIfRecalcLabel->setStyleSheet(QStringLiteral("color: #FF8000; font-weight: bold"));
    CreditCloseIfRecalcLabel->hide();
    recalcRow->addWidget(CreditCloseIfRecalcLabel);
    recalcRow->addStretch();
    layout->addLayout(recalcRow);
    layout->addWidget(ShortenTermRadioButton);
}

// The schedule as it stands beside the schedule the choice makes.
void TAheadDecisionForm::addLists(QVBoxLayout *layout)
{
    auto *lists = new QGridLayout;
    auto makeList = [this](const char *name) {
        auto *view = new QTreeWidget(this);
        view->setObjectName(QString::fromLatin1(name));
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setHeaderLabels({QStringLiteral("Дата выплаты"), QStringLiteral("Остаток"),
                               QStringLiteral("Контр. сумма"), QStringLiteral("Аннуитет")});
        // Columns as wide as their captions and figures: nothing is cut, whatever the font.
        view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view->header()->setStretchLastSection(false);
        return view;
    };
    OldListView = makeList("OldListView");
    NewListView = makeList("NewListView");
    lists->addWidget(RowLabel(QStringLiteral("Текущий график:"), OldListView, this), 0, 0);
    lists->addWidget(RowLabel(QStringLiteral("Новый график:"), NewListView, this), 0, 1);
    lists->addWidget(OldListView, 1, 0);
    lists->addWidget(NewListView, 1, 1);
    layout->addLayout(lists, 1);
}

void TAheadDecisionForm::addFoot(QVBoxLayout *layout)
{
    layout->addWidget(Bevel(this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *ok = ActionButton(OkAction, this);
    ok->setDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(ActionButton(CancelAction, this));
    layout->addLayout(buttons);
}

TAheadDecision TAheadDecisionForm::Decision() const
{
    if (ReduceAnnuaRadioButton->isChecked()) {
        return TAheadDecision::LowerPayment;
    }
    if (ShortenTermRadioButton->isChecked()) {
        return TAheadDecision::ShorterTerm;
    }
    return TAheadDecision::KeepAdvance;
}

bool TAheadDecisionForm::Execute(TCredit *credit, TPaymentScheduleItem *row, Currency aheadSum,
                                 TPaymentSchedule *schedule, TPaymentSchedule *work)
{
    if (!credit) {
        throw Exception(QStringLiteral("Кредит не задан."));
    }
    if (!row) {
        throw Exception(QStringLiteral("Элемент графика не задан."));
    }
    if (!schedule) {
        throw Exception(QStringLiteral("График выплат не задан."));
    }
    m_credit = credit;
    m_row = row;
    m_ahead = aheadSum;
    m_old = schedule;
    AheadAmountEdit->setText(aheadSum.toCurrencyString());
    CreditCloseIfRecalcLabel->setVisible(TPaymentService::ReplanCloses(*schedule, *row, aheadSum));
    recompute();
    CentreOverParent(this);
    if (exec() != QDialog::Accepted) {
        return false;
    }
    if (work) {
        work->AssignFrom(&m_work);
    }
    return true;
}

bool TAheadDecisionForm::recompute()
{
    if (!m_credit || !m_row || !m_old) {
        return false;
    }
    TPaymentSchedule work, shown;
    try {
        TPaymentService::PlanAhead(Decision(), *m_credit, *m_row, m_ahead, *m_old, &work, &shown);
    } catch (const Exception &e) {
        ShowErrorBox(this, e.message());
        return false; // the lists keep what they showed
    }
    m_work.AssignFrom(&work);
    m_new.AssignFrom(&shown);
    fillList(OldListView, *m_old, m_new);
    fillList(NewListView, m_new, *m_old);
    return true;
}

QColor TAheadDecisionForm::CompareColour(const TPaymentSchedule &self, const TPaymentSchedule &other, int index)
{
    if (!other.IndexIsValid(index)) {
        return QColor(0xFF, 0, 0);
    }
    const Currency mine = self.GetItem(index)->Annua;
    const Currency theirs = other.GetItem(index)->Annua;
    if (mine > theirs) {
        return QColor(0x80, 0x80, 0);
    }
    if (mine < theirs) {
        return QColor(0, 0x80, 0);
    }
    return QColor();
}

void TAheadDecisionForm::fillList(QTreeWidget *view, const TPaymentSchedule &self, const TPaymentSchedule &other)
{
    view->setUpdatesEnabled(false);
    view->clear();
    const QLocale locale;
    for (int i = 0; i < self.Count(); ++i) {
        const TPaymentScheduleItem *row = self.GetItem(i);
        auto *item = new QTreeWidgetItem(view);
        item->setText(0, locale.toString(DateTimeToDate(row->PaymentDate), QLocale::ShortFormat));
        item->setText(1, row->Balance.toCurrencyString(locale));
        item->setText(2, row->MustBePaymentSum.toCurrencyString(locale));
        item->setText(3, row->Annua.toCurrencyString(locale));
        const QColor colour = CompareColour(self, other, i);
        for (int column = 0; column < 4; ++column) {
            if (column > 0) {
                item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
            }
            if (colour.isValid()) {
                item->setForeground(column, colour);
            }
        }
    }
    view->setUpdatesEnabled(true);
}

} // namespace quorvan
