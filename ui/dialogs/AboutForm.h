#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QLineEdit;

namespace quorvan {

// "О программе": the program's name, its build version and the two links to its makers.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // The site and the mailbox are the deployment's settings.
    TAboutForm(const QString &makerSite, const QString &developersMail, QWidget *parent = nullptr);
    void Execute();

    // The mail link: a new message to the developers with the subject filled in.
    static QUrl MailUrl(const QString &address);

    QLineEdit *VersionEdit;
    QLabel *MakerLinkLabel, *MailLinkLabel;
};

} // namespace quorvan
