#include "DebtorDetailsTree.h"

#include <QStandardItemModel>
#include <QTreeView>

namespace quorvan {

void FillDebtorDetailsTree(const TDebtor &debtor, QStandardItemModel *model, QTreeView *view,
                           const QString &penaltyOwed)
{
    view->setUpdatesEnabled(false);
    model->clear();
    auto addRoot = [model, view](const QString &caption, const QStringList &children) {
        auto *root = new QStandardItem(caption);
        bool anyText = false;
        for (const QString &child : children) {
            root->appendRow(new QStandardItem(child));
            anyText = anyText || !child.isEmpty();
        }
        model->appendRow(root);
        if (anyText) {
            view->expandRecursively(root->index());
        }
    };
    auto field = [](const char *format, const QString &value) {
        return value.isEmpty() ? QString() : QString::fromUtf8(format).arg(value);
    };
    auto present = [](QStringList list) {
        list.removeAll(QString());
        return list;
    };
    const QString fullName =
        debtor.Surname + QLatin1Char(' ') + debtor.GetName() + QLatin1Char(' ') + debtor.PatronymicName;
    addRoot(QStringLiteral("ФИО"), present({fullName.trimmed().isEmpty() ? QString() : fullName}));
    // Kept only for some borrowers: the branch is there when there is something to show.
    if (debtor.BirthDate != 0 || !debtor.INN.isEmpty()) {
        addRoot(QStringLiteral("Дата рождения и ИНН"),
                present({debtor.BirthDate != 0
                             ? QStringLiteral("Дата рождения: %1")
                                   .arg(DateTimeToDate(debtor.BirthDate).toString(QStringLiteral("dd.MM.yyyy")))
                             : QString(),
                         field("ИНН: %1", debtor.INN)}));
    }
    addRoot(QStringLiteral("Паспорт"),
            present({field("Серия: %1", debtor.PassportSeries), field("Номер: %1", debtor.PassportNumber),
                     field("Выдан: %1", debtor.PassportInfo)}));
    addRoot(QStringLiteral("Адресс"),
            present({field("Идекс: %1", debtor.PostCode), field("Область/край: %1", debtor.Region),
                     field("Район: %1", debtor.District), field("Город: %1", debtor.City),
                     field("Улица: %1", debtor.Street), field("Дом: %1", debtor.Building),
                     field("Квартира: %1", debtor.Flat)}));
    addRoot(QStringLiteral("Телефоны"), present({debtor.Telephone}));
    // Owed also when every credit's schedule is paid ("Погашен" in the list): said where it is seen.
    if (!penaltyOwed.isEmpty()) {
        addRoot(QStringLiteral("Пени к оплате"), {QStringLiteral("%1 руб.").arg(penaltyOwed)});
    }
    view->setUpdatesEnabled(true);
}

} // namespace quorvan
