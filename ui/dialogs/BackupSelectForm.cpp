/*
 * Lets the user choose a backup, either from a list of known copies or as a file from any folder.
 * Both routes put the path into m_chosen and accept the dialog, and Execute returns that path to
 * the caller. The form only chooses: it neither restores the copy nor examines the file's
 * contents.
 */
#include "BackupSelectForm.h"

#include "FileDialog.h"
#include "FormParts.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorvan {

TBackupSelectForm::TBackupSelectForm(const QList<TBackupInfo> &copies, QWidget *parent)
    : QDialog(parent), m_copies(copies)
{
    setObjectName(QStringLiteral("BackupSelectForm"));
    setWindowTitle(QStringLiteral("Восстановление из резервной копии"));
    // The handler uses BackupListView, which is created further down. This works because it runs
    // only when the action is triggered, after construction.
    const auto [ok, cancel] = OkCancelActions(this, QStringLiteral("Восстановить"), [this] {
        // With no current item the index is -1, so on an empty list OK does nothing and the dialog
        // stays open. The row doubles as an index into m_copies, which holds only while the items
        // keep the order they were added in; sorting the view would pick the wrong copy.
        const int row = BackupListView->indexOfTopLevelItem(BackupListView->currentItem());
        if (row >= 0 && row < m_copies.size()) {
            m_chosen = m_copies.at(row).Path;
            accept();
        }
    });
    QAction *open = DialogAction(this, "OpenFileAction", QStringLiteral("Открыть копию из файла..."),
                                 QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(open, &QAction::triggered, this, [this] {
        const QString file = FileDialog::GetOpenFileName(this, QStringLiteral("Резервная копия"), QString(),
                                                         QStringLiteral("Базы данных (*.qdb)|*.qdb|Все файлы|*.*"));
        // An empty name means the file dialog was cancelled; this form then stays open for another
        // choice.
        if (!file.isEmpty()) {
            m_chosen = file;
            accept();
        }
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BoldNote(QStringLiteral("Выберите резервную копию"), this));
    layout->addWidget(
        GreyNote(QStringLiteral("Перед восстановлением будет сохранена копия текущего состояния."), this));
    if (m_copies.isEmpty()) {
        layout->addWidget(
            GreyNote(QStringLiteral("Рядом с базой данных резервных копий нет: откройте копию из файла."), this));
    }
    BackupListView = new QTreeWidget(this);
    BackupListView->setObjectName(QStringLiteral("BackupListView"));
    BackupListView->setAccessibleName(QStringLiteral("Резервные копии"));
    BackupListView->setRootIsDecorated(false);
    BackupListView->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Размер"), QStringLiteral("Должников"),
                                     QStringLiteral("Кредитов"), QStringLiteral("Платежей")});
    const QLocale locale;
    // Adds the items in the order of m_copies, as the OK handler requires.
    for (const TBackupInfo &copy : m_copies) {
        auto *item = new QTreeWidgetItem(BackupListView);
        item->setText(0, locale.toString(copy.Made, QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        item->setText(1, DataSizeText(copy.Size, locale));
        item->setText(2, QString::number(copy.Debtors));
        item->setText(3, QString::number(copy.Credits));
        item->setText(4, QString::number(copy.Payments));
        // The size and the counts are aligned to the right for comparison; the date in column 0 is
        // not.
        for (int column = 1; column < 5; ++column) {
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    BackupListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Preselects the first copy so that OK has something to act on at once.
    if (BackupListView->topLevelItemCount() > 0) {
        BackupListView->setCurrentItem(BackupListView->topLevelItem(0));
    }
    // A double click goes through the OK action and so gets the same row check as the button.
    connect(BackupListView, &QTreeWidget::itemDoubleClicked, ok, &QAction::trigger);
    layout->addWidget(BackupListView, 1);
    layout->addWidget(Bevel(this));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ActionButton(open, this));
    bottom->addStretch(1);
    bottom->addWidget(ActionButton(ok, this));
    bottom->addWidget(ActionButton(cancel, this));
    layout->addLayout(bottom);
    resize(560, 320);
}

QString TBackupSelectForm::Execute()
{
    CentreOverParent(this);
    // Forgets the choice of an earlier run before the dialog opens again.
    m_chosen.clear();
    return exec() == QDialog::Accepted ? m_chosen : QString();
}

} // namespace quorvan
