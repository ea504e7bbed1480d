#pragma once

#include "BackupService.h"

#include <QDialog>

class QTreeWidget;

namespace quorvan {

// The checked copies of the open database, newest first, with what each holds, or a copy file
// opened from any folder; the chosen one is restored after the typed-code confirmation.
class TBackupSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TBackupSelectForm(const QList<TBackupInfo> &copies, QWidget *parent = nullptr);
    // The chosen copy's path; empty when cancelled.
    QString Execute();

    QTreeWidget *BackupListView = nullptr;

private:
    QList<TBackupInfo> m_copies;
    QString m_chosen;
};

} // namespace quorvan
