#include "ConnectionDialog.h"

#include "ConstraintedEdit.h"
#include "DatabaseFiles.h"
#include "FileDialog.h"
#include "FormParts.h"
#include "MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <tuple>

namespace quorvan {

namespace {
QLabel *makeLabel(QWidget *parent, const QString &text, int x, int y)
{
    auto *label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

void setFontColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
} // namespace

TConnectionDialog::TConnectionDialog(QWidget *parent) : THeadShakeForm(parent)
{
    setObjectName(QStringLiteral("ConnectionDialog"));
    setWindowTitle(QStringLiteral("Подключение к БД"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(425, 145);
    QFont dialogFont(QStringLiteral("Tahoma"));
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    createHeading();
    createServerPanel();
    createFilePanel();
    createFoot();
    connectSignals();
}

// The note at the top and the choice between a file and a server.
void TConnectionDialog::createHeading()
{
    QLabel *label2 = makeLabel(this, QStringLiteral("Выберите файл БД"), 8, 8);
    QFont bold = label2->font();
    bold.setBold(true);
    label2->setFont(bold);
    label2->adjustSize();
    QLabel *label3 = makeLabel(this, QStringLiteral("и нажмите «OK»."), 8, 24);
    QFont small = label3->font();
    small.setPointSize(7);
    label3->setFont(small);
    setFontColor(label3, Qt::gray);
    m_fileLabel = makeLabel(this, QStringLiteral("Путь к файлу БД:"), 8, 48);

    FileRadio = new QRadioButton(QStringLiteral("Файл"), this);
    FileRadio->setAccessibleName(FileRadio->text());
    FileRadio->setGeometry(250, 8, 70, 18);
    FileRadio->setChecked(true);
    ServerRadio = new QRadioButton(QStringLiteral("Сервер"), this);
    ServerRadio->setAccessibleName(ServerRadio->text());
    ServerRadio->setGeometry(325, 8, 92, 18);
}

// The server's page: what a connection text names, each box under its own label.
void TConnectionDialog::createServerPanel()
{
    m_serverPanel = new QWidget(this);
    m_serverPanel->setGeometry(0, 44, 425, 146);
    auto serverRow = [this](const QString &caption, int y, int x, int width) {
        QLabel *label = makeLabel(m_serverPanel, caption, 8, y + 3);
        auto *edit = new QLineEdit(m_serverPanel);
        edit->setGeometry(x, y, width, 21);
        edit->setAccessibleName(caption.chopped(1));
        label->setBuddy(edit);
        return edit;
    };
    HostEdit = serverRow(QStringLiteral("Сервер:"), 0, 110, 190);
    PortEdit = new QLineEdit(QStringLiteral("5432"), m_serverPanel);
    PortEdit->setGeometry(355, 0, 62, 21);
    PortEdit->setValidator(new QIntValidator(1, 65535, PortEdit));
    PortEdit->setAccessibleName(QStringLiteral("Порт"));
    makeLabel(m_serverPanel, QStringLiteral("Порт:"), 315, 3)->setBuddy(PortEdit);
    DatabaseEdit = serverRow(QStringLiteral("База данных:"), 26, 110, 307);
    UserEdit = serverRow(QStringLiteral("Пользователь:"), 52, 110, 307);
    PasswordEdit = serverRow(QStringLiteral("Пароль:"), 78, 110, 307);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    RememberCheck = new QCheckBox(QStringLiteral("Запомнить пароль"), m_serverPanel);
    RememberCheck->setAccessibleName(RememberCheck->text());
    RememberCheck->setGeometry(110, 104, 307, 18);
    SslCheck = new QCheckBox(QStringLiteral("Защищённое соединение (SSL)"), m_serverPanel);
    SslCheck->setAccessibleName(SslCheck->text());
    SslCheck->setGeometry(110, 124, 307, 18);
    m_serverPanel->hide();
    for (QLineEdit *edit : {HostEdit, PortEdit, DatabaseEdit, UserEdit}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { Validate(); });
    }
}

void TConnectionDialog::createFilePanel()
{
    FileNameEdit = new TConstraintedEdit(this);
    // Room for the extra button that makes a new database beside the browse button.
    FileNameEdit->setGeometry(8, 64, 348, 21);
    FileNameEdit->setReadOnly(true);
    // The name is chosen with the buttons beside it; Tab goes to them.
    FileNameEdit->setFocusPolicy(Qt::ClickFocus);
    QPalette editPalette = FileNameEdit->palette();
    editPalette.setColor(QPalette::Base, QColor(255, 255, 240));
    FileNameEdit->setPalette(editPalette);

    OpenFileAction =
        new QAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Выбрать файл БД"), this);
    CreateDatabaseAction = new QAction(style()->standardIcon(QStyle::SP_FileIcon),
                                       QStringLiteral("Создать новую пустую базу данных"), this);
    CreateDatabaseButton = new QToolButton(this);
    CreateDatabaseButton->setDefaultAction(CreateDatabaseAction);
    CreateDatabaseButton->setGeometry(363, 63, 23, 23);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setDefaultAction(OpenFileAction);
    SpeedButton1->setGeometry(392, 63, 23, 23);
}

// The red line for what is wrong, the bevel and the buttons; setServerMode moves them all down
// when the server's page shows.
void TConnectionDialog::createFoot()
{
    QFont small = font();
    small.setPointSize(7);
    InfoLabel = makeLabel(this, QString(), 8, 87);
    InfoLabel->setFont(small);
    InfoLabel->setFixedWidth(400);
    setFontColor(InfoLabel, Qt::red);

    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 104, 409, 2);
    m_bevel = bevel;

    std::tie(OkAction, CancelAction) = OkCancelActions(
        this, QStringLiteral("OK"), [this] { OkActionExecute(); }, [this] { CancelActionExecute(); });
    // The keypad's Enter confirms as well.
    OkAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    BitBtn2 = new QPushButton(OkAction->text(), this);
    BitBtn2->setGeometry(263, 112, 75, 25);
    BitBtn1 = new QPushButton(CancelAction->text(), this);
    BitBtn1->setGeometry(344, 112, 75, 25);
    for (QPushButton *button : {BitBtn1, BitBtn2}) {
        button->setAutoDefault(false);
    }

    connect(BitBtn2, &QPushButton::clicked, OkAction, &QAction::trigger);
    connect(BitBtn1, &QPushButton::clicked, CancelAction, &QAction::trigger);
    connect(OkAction, &QAction::changed, BitBtn2, [this] { BitBtn2->setEnabled(OkAction->isEnabled()); });
}

void TConnectionDialog::connectSignals()
{
    connect(OpenFileAction, &QAction::triggered, this, &TConnectionDialog::OpenFileActionExecute);
    connect(CreateDatabaseAction, &QAction::triggered, this, &TConnectionDialog::CreateDatabaseActionExecute);
    connect(FileNameEdit, &QLineEdit::textChanged, this, &TConnectionDialog::FileNameEditChange);
    connect(ServerRadio, &QRadioButton::toggled, this, &TConnectionDialog::setServerMode);
}

void TConnectionDialog::setServerMode(bool server)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_fileLabel, FileNameEdit, SpeedButton1, CreateDatabaseButton}) {
        w->setVisible(!server);
    }
    m_serverPanel->setVisible(server);
    const int shift = server ? 146 : 0;
    setFixedSize(425, 145 + shift);
    InfoLabel->move(8, 87 + shift);
    m_bevel->move(8, 104 + shift);
    BitBtn2->move(263, 112 + shift);
    BitBtn1->move(344, 112 + shift);
    Validate();
}

bool TConnectionDialog::ServerChosen() const
{
    return ServerRadio->isChecked();
}

QString TConnectionDialog::GetPassword() const
{
    return ServerChosen() ? PasswordEdit->text() : QString();
}

bool TConnectionDialog::RememberPassword() const
{
    return ServerChosen() && RememberCheck->isChecked();
}

QString TConnectionDialog::OpenDialogFilter()
{
    return QStringLiteral("Базы данных SQLite (*.*db*)|*.s3db|Все файлы|*.*");
}

bool TConnectionDialog::Execute()
{
    return exec() == QDialog::Accepted;
}

TConnectionTarget TConnectionDialog::Target() const
{
    if (!ServerChosen()) {
        return TConnectionTarget::Parse(FileNameEdit->text());
    }
    return TConnectionTarget::Server(TServerAddress{HostEdit->text(), PortEdit->text(), DatabaseEdit->text(),
                                                    UserEdit->text(), SslCheck->isChecked()});
}

QString TConnectionDialog::GetFileName() const
{
    return Target().Text();
}

void TConnectionDialog::showEvent(QShowEvent *event)
{
    THeadShakeForm::showEvent(event);
    Validate();
}

bool TConnectionDialog::Validate()
{
    InfoLabel->clear();
    if (ServerChosen()) {
        if (HostEdit->text().trimmed().isEmpty()) {
            InfoLabel->setText(QStringLiteral("Сервер не задан."));
        } else if (!PortEdit->hasAcceptableInput()) {
            InfoLabel->setText(QStringLiteral("Порт — число от 1 до 65535."));
        } else if (DatabaseEdit->text().trimmed().isEmpty()) {
            InfoLabel->setText(QStringLiteral("База данных не задана."));
        } else if (UserEdit->text().trimmed().isEmpty()) {
            InfoLabel->setText(QStringLiteral("Пользователь не задан."));
        } else {
            return true;
        }
        return false;
    }
    const QString fileName = FileNameEdit->text();
    if (fileName.isEmpty()) {
        InfoLabel->setText(QStringLiteral("Файл БД не задан."));
        return false;
    }
    if (!QFileInfo::exists(fileName)) {
        InfoLabel->setText(QStringLiteral("Файл не существует."));
        return false;
    }
    return true;
}

void TConnectionDialog::FileNameEditChange()
{
    Validate();
}

void TConnectionDialog::OkActionExecute()
{
    if (Validate()) {
        accept();
    } else {
        ShakeWithActionDisabled(OkAction);
    }
}

void TConnectionDialog::CancelActionExecute()
{
    reject();
}

void TConnectionDialog::OpenFileActionExecute()
{
    const QString chosen = FileDialog::GetOpenFileName(this, QStringLiteral("Открыть базу данных"),
                                                       FileNameEdit->text(), OpenDialogFilter());
    if (!chosen.isEmpty()) {
        FileNameEdit->setText(chosen);
    }
}

void TConnectionDialog::CreateDatabaseActionExecute()
{
    const QString chosen =
        FileDialog::GetSaveFileName(this, QStringLiteral("Создать новую базу данных"), FileNameEdit->text(),
                                    QStringLiteral("Базы данных SQLite (*.s3db)|*.s3db"));
    if (chosen.isEmpty()) {
        return;
    }
    QString created;
    try {
        created = CreateDatabaseFile(chosen);
    } catch (const Exception &e) {
        MessageBox::Error(this, QStringLiteral("Кворван"), e.message());
        return;
    }
    FileNameEdit->setText(created);
}

} // namespace quorvan
