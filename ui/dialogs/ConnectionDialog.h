#pragma once

#include "DBConnector.h"
#include "HeadShakeForm.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QPushButton;

namespace quorvan {

class TConstraintedEdit;

// "Подключение к БД": the user picks the database file, or makes a new empty one; or, on "Сервер",
// names a database on a server (host, port, database, user, password, remember, SSL). The
// password never becomes part of the connection text.
class TConnectionDialog : public THeadShakeForm {
    Q_OBJECT
public:
    explicit TConnectionDialog(QWidget *parent = nullptr);

    bool Execute();
    // The chosen file, or the named server database (its text never holds the password).
    TConnectionTarget Target() const;
    QString GetFileName() const;
    QString GetPassword() const;
    bool RememberPassword() const;
    bool ServerChosen() const;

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
    QRadioButton *FileRadio;
    QRadioButton *ServerRadio;
    QLineEdit *HostEdit;
    QLineEdit *PortEdit;
    QLineEdit *DatabaseEdit;
    QLineEdit *UserEdit;
    QLineEdit *PasswordEdit;
    QCheckBox *RememberCheck;
    QCheckBox *SslCheck;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The constructor's phases.
    void createHeading();
    void createServerPanel();
    void createFilePanel();
    void createFoot();
    void connectSignals();
    void setServerMode(bool server);
    QWidget *m_serverPanel = nullptr;
    QLabel *m_fileLabel = nullptr;
    QFrame *m_bevel = nullptr;
    bool Validate();
    void FileNameEditChange();
    void OkActionExecute();
    void CancelActionExecute();
    void OpenFileActionExecute();
    void CreateDatabaseActionExecute();
};

} // namespace quorvan
