#include "AboutForm.h"

#include "FormParts.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvan {

TAboutForm::TAboutForm(const QString &makerSite, const QString &developersMail, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("QDialog#AboutForm { background: white; }"));
    QAction *ok = DialogAction(this, "OkAction", QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    QAction *close = DialogAction(this, "CloseAction", QStringLiteral("OK"), QKeySequence(Qt::Key_Escape));
    connect(ok, &QAction::triggered, this, &QDialog::accept);
    connect(close, &QAction::triggered, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *logo = new QLabel(this);
    logo->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    logo->setAccessibleName(QStringLiteral("Логотип"));
    top->addWidget(logo);
    auto *name = BoldNote(QStringLiteral("Кворван"), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    name->setFont(big);
    name->setWordWrap(false);
    top->addWidget(name);
    top->addWidget(new QLabel(QStringLiteral("- это система управления кредитами."), this), 1);
    layout->addLayout(top);

    auto *version = new QHBoxLayout;
    VersionEdit = new QLineEdit(QApplication::applicationVersion(), this);
    VersionEdit->setObjectName(QStringLiteral("VersionEdit"));
    VersionEdit->setReadOnly(true);
    VersionEdit->setFrame(false);
    VersionEdit->setStyleSheet(QStringLiteral("background: transparent"));
    version->addWidget(GreyNote(QStringLiteral("Версия:"), this, VersionEdit));
    version->addWidget(VersionEdit, 1);
    layout->addLayout(version);

    auto *bottom = new QHBoxLayout;
    MakerLinkLabel =
        new QLabel(QStringLiteral("<a style=\"color: grey\" href=\"%1\">%1</a>").arg(makerSite.toHtmlEscaped()), this);
    MakerLinkLabel->setObjectName(QStringLiteral("MakerLinkLabel"));
    MakerLinkLabel->setAccessibleName(makerSite);
    MakerLinkLabel->setCursor(Qt::PointingHandCursor);
    connect(MakerLinkLabel, &QLabel::linkActivated, this,
            [makerSite] { QDesktopServices::openUrl(QUrl::fromUserInput(makerSite)); });
    MailLinkLabel = new QLabel(QStringLiteral("<a href=\"#\">Написать письмо разработчикам</a>"), this);
    MailLinkLabel->setObjectName(QStringLiteral("MailLinkLabel"));
    MailLinkLabel->setAccessibleName(QStringLiteral("Написать письмо разработчикам"));
    MailLinkLabel->setToolTip(developersMail);
    MailLinkLabel->setCursor(Qt::PointingHandCursor);
    connect(MailLinkLabel, &QLabel::linkActivated, this,
            [developersMail] { QDesktopServices::openUrl(MailUrl(developersMail)); });
    bottom->addWidget(MakerLinkLabel);
    bottom->addStretch();
    bottom->addWidget(MailLinkLabel);
    bottom->addWidget(ActionButton(ok, this));
    layout->addLayout(bottom);
}

QUrl TAboutForm::MailUrl(const QString &address)
{
    return QUrl(
        QStringLiteral("mailto:%1?subject=%2").arg(address, QStringLiteral("Вопросы%20и%20предложения%20Кворван")));
}

void TAboutForm::Execute()
{
    CentreOverParent(this);
    exec();
}

} // namespace quorvan
