#pragma once

#include "ViewInterfaces.h"

#include <QDialog>

class QAction;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace quorvan {

// "Журнал операций": who changed what and when, filtered by dates, user, operation and borrower;
// printed or saved as a table for Excel.
class TAuditJournalForm : public QDialog {
    Q_OBJECT
public:
    TAuditJournalForm(const TAuditJournalSource &source, QWidget *parent = nullptr);
    void Execute();
    TAuditFilter Filter() const;

    QDateEdit *FromEdit, *ToEdit;
    QComboBox *UserCombo, *OperationCombo;
    QLineEdit *DebtorEdit;
    QTableWidget *EntriesTable;
    QLabel *CountLabel;
    QAction *ShowAction, *PrintAction, *SaveAction, *CloseAction;

private:
    // The constructor's phases.
    void createActions();
    QHBoxLayout *createFilters();
    QTableWidget *createTable();
    QHBoxLayout *createFoot();
    void printEntries();
    void saveEntries();
    void reload();
    QString title() const;
    const TAuditJournalSource &m_source;
    QList<TAuditEntry> m_entries;
};

} // namespace quorvan
