/*
 * Declares the dialog in which a database file is chosen; the caller runs Execute and, once it
 * answers true, reads the path from GetFileName.
 */
#pragma once

#include "HeadShakeForm.h"

class QAction;
class QLabel;
class QToolButton;
class QPushButton;

namespace quorvan {

class TConstraintedEdit;

// "Подключение к БД": the user picks the database file, or makes a new empty one.
class TSQLiteConnectionBuildDialog : public THeadShakeForm {
    Q_OBJECT
public:
    explicit TSQLiteConnectionBuildDialog(QWidget *parent = nullptr);

    // ExecuteConnectionDialog takes false as no choice made and then does not ask for the file
    // name.
    bool Execute();
    QString GetFileName() const;

    static QString OpenDialogFilter();

    TConstraintedEdit *FileNameEdit;
    QLabel *InfoLabel;
    QToolButton *SpeedButton1;
    QToolButton *CreateDatabaseButton;
    QPushButton *BitBtn2;
    QPushButton *BitBtn1;
    QAction *OkAction;
    QAction *CancelAction;
    QAction *OpenFileAction;
    QAction *CreateDatabaseAction;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool Validate();
    void FileNameEditChange();
    void OkActionExecute();
    void CancelActionExecute();
    void OpenFileActionExecute();
    void CreateDatabaseActionExecute();
};

} // namespace quorvan
