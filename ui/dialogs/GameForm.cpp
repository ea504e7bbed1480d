/*
 * Runs a guessing game in a fixed-size window: the player bets points, guesses the sum of a credit
 * and sees the result. The rules and the state live in TGame; the form passes it the input and
 * redraws itself in UpdateView, which the game calls through OnChange. One edit box and one button
 * serve all the steps, and CurrentAction picks from the game's state what they do now. Input is
 * checked on three levels: the event filter drops unwanted keys, gameEditChange warns while the
 * player types, and the action handlers check the whole text again.
 */
#include "GameForm.h"

#include "ConstraintedEdit.h"
#include "ErrorBox.h"
#include "Exceptions.h"
#include "FormParts.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvan {

namespace {
const QColor Navy(0, 0, 128);
const QColor Green(0, 128, 0);
// Enough digits for any credit, few enough that a number never overflows.
constexpr int MaxDigits = 12;
const QString NotEnoughPoints = QStringLiteral("У вас недостаточно очков.");

// Changes only WindowText, the palette role a label draws its text in, and leaves the rest of the
// palette as it was.
void setColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel *boldRight(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The whole number typed (or pasted) into the box; anything else is refused as the error says.
std::int64_t wholeNumber(const QString &text)
{
    // Only the ASCII digits count, so signs, spaces and separators are refused. all_of is true for
    // an empty text, which is why emptiness is tested separately below. The largest number let
    // through, 999999999999, fits easily into 64 bits.
    const bool digitsOnly =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    if (text.isEmpty() || text.size() > MaxDigits || !digitsOnly) {
        throw Exception(QStringLiteral("«%1» — не целое число").arg(text));
    }
    return text.toLongLong();
}
} // namespace

TGameForm::TGameForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GameForm"));
    setWindowTitle(QStringLiteral("Игра :)"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The actions come first because addFoot makes its button from CloseAction.
    createActions();
    auto *layout = new QVBoxLayout(this);
    addHeader(layout);
    addTask(layout);
    addInput(layout);
    addFoot(layout);
    // The height is taken once everything is in the layout. It does not change later, so parts
    // whose text varies reserve their room beforehand.
    setFixedSize(440, sizeHint().height());
}

void TGameForm::createActions()
{
    BetAction = DialogAction(this, "BetAction", QStringLiteral("Поставить"), QKeySequence());
    AnswerAction = DialogAction(this, "AnswerAction", QStringLiteral("Проверить"), QKeySequence());
    AgainAction = DialogAction(this, "AgainAction", QStringLiteral("Еще разок"), QKeySequence());
    CloseAction = DialogAction(this, "CloseAction", QStringLiteral("Начальник пришел"), QKeySequence(Qt::Key_Escape));
    // The handlers throw on text that is not a whole number, so each runs inside RunGuarded and
    // the exception does not travel on into Qt's signal code.
    connect(BetAction, &QAction::triggered, this, [this] { RunGuarded(this, [this] { betActionExecute(); }); });
    connect(AnswerAction, &QAction::triggered, this, [this] { RunGuarded(this, [this] { answerActionExecute(); }); });
    connect(AgainAction, &QAction::triggered, this, [this] {
        RunGuarded(this, [this] {
            if (m_game) {
                m_game->NewRound();
            }
        });
    });
    connect(CloseAction, &QAction::triggered, this, &QDialog::reject);
}

// The title with the score and the bet beside it, and the rules under it.
void TGameForm::addHeader(QVBoxLayout *layout)
{
    auto *header = new QGridLayout;
    header->addWidget(BoldNote(QStringLiteral("Эта простая игра "), this), 0, 0);
    header->addWidget(GreyNote(QStringLiteral("поможет вам не умереть со скуки."), this), 1, 0);
    ScoreLabel = boldRight("ScoreLabel", this);
    BetLabel = boldRight("BetLabel", this);
    header->addWidget(ScoreLabel, 0, 1);
    header->addWidget(BetLabel, 1, 1);
    header->setColumnStretch(0, 1);
    layout->addLayout(header);

    auto *rules = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("GameImage"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    rules->addWidget(picture);
    QLabel *rulesText = GreyNote(QStringLiteral("Ваша задача угадать сумму кредита. Если вы ошибётесь на 10% и меньше, "
                                                "то ваша ставка удвоиться, иначе - сгорит."),
                                 this);
    rulesText->setWordWrap(true);
    rules->addWidget(rulesText, 1);
    layout->addLayout(rules);
}

void TGameForm::addTask(QVBoxLayout *layout)
{
    TaskLabel = new QLabel(this);
    TaskLabel->setObjectName(QStringLiteral("TaskLabel"));
    TaskLabel->setWordWrap(true);
    TaskLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for a long name wrapping the task onto a third and fourth line in the fixed-size window.
    TaskLabel->setMinimumHeight(4 * TaskLabel->fontMetrics().lineSpacing() + 12);
    TaskLabel->setFrameShape(QFrame::StyledPanel);
    TaskLabel->setMargin(6);
    layout->addSpacing(6);
    layout->addWidget(TaskLabel);
}

// The box for the bet or the answer, and the one button that does whichever is asked now.
void TGameForm::addInput(QVBoxLayout *layout)
{
    GameEdit = new TConstraintedEdit(this);
    GameEdit->setObjectName(QStringLiteral("GameEdit"));
    GameEdit->setMaxLength(MaxDigits);
    GameEdit->installEventFilter(this);
    GameEditLabel = RowLabel(QString(), GameEdit, this);
    GameEditLabel->setObjectName(QStringLiteral("GameEditLabel"));
    UnitsLabel = new QLabel(this);
    UnitsLabel->setObjectName(QStringLiteral("UnitsLabel"));
    GameButton = new QPushButton(this);
    GameButton->setObjectName(QStringLiteral("GameButton"));
    // Enter in the edit box already triggers the current action through returnPressed. As an
    // auto-default button this one could be clicked by the dialog for the same key press, and the
    // second trigger would meet a game that has already moved on to the next state.
    GameButton->setAutoDefault(false);
    // The action is looked up at the moment of the click, not bound here, because it changes with
    // the state of the game.
    connect(GameButton, &QPushButton::clicked, this, [this] { CurrentAction()->trigger(); });
    connect(GameEdit, &QLineEdit::returnPressed, this, [this] { CurrentAction()->trigger(); });
    layout->addWidget(GameEditLabel);
    auto *input = new QHBoxLayout;
    auto *withUnits = new QHBoxLayout; // ", руб." reads as part of the number, so it hugs the box
    withUnits->setSpacing(2);
    withUnits->addWidget(GameEdit);
    withUnits->addWidget(UnitsLabel);
    input->addLayout(withUnits);
    input->addStretch();
    input->addWidget(GameButton);
    layout->addLayout(input);

    InfoLabel = new QLabel(this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    QFont small = InfoLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    InfoLabel->setFont(small);
    // Keeps one line free while there is no notice, so that the widgets do not shift when one
    // appears.
    InfoLabel->setMinimumHeight(InfoLabel->fontMetrics().lineSpacing());
    GameEdit->SetNotifyLabel(InfoLabel);
    layout->addWidget(InfoLabel);
    connect(GameEdit, &QLineEdit::textChanged, this, &TGameForm::gameEditChange);
}

void TGameForm::addFoot(QVBoxLayout *layout)
{
    auto *bottom = new QHBoxLayout;
    QLabel *boss = GreyNote(QStringLiteral("Если начальник будет ругаться, скажите ему, что игра помогает вам "
                                           "запомнить кто сколько должен."),
                            this);
    boss->setWordWrap(true);
    bottom->addWidget(boss, 1);
    bottom->addWidget(ActionButton(CloseAction, this), 0, Qt::AlignBottom);
    layout->addSpacing(6);
    layout->addLayout(bottom);
}

TGameForm::~TGameForm() = default;

// Prepares a new game without opening the window; Execute adds the modal loop. A second call
// replaces the previous game together with its score.
void TGameForm::Start(IDebtorsGameVisitor *visitor, TGame::TSexOf sexOf)
{
    if (!visitor) {
        throw Exception(QStringLiteral("Посетитель дли игры не задан."));
    }
    m_game = std::make_unique<TGame>(visitor, std::move(sexOf));
    m_game->OnChange = [this](TGame *game) { UpdateView(game); };
    // OnChange is set only after the game has been constructed, so the first view is drawn by a
    // direct call.
    UpdateView(m_game.get());
    // Clearing a box that is already empty emits no textChanged, so a notice left from before is
    // removed explicitly.
    GameEdit->ClearNotifyLabel();
}

void TGameForm::Execute(IDebtorsGameVisitor *visitor, TGame::TSexOf sexOf)
{
    Start(visitor, std::move(sexOf));
    CentreOverParent(this);
    GameEdit->setFocus();
    exec();
}

// Betting, guessing and the result map to BetAction, AnswerAction and AgainAction. Before Start
// there is no game, and BetAction is returned; its handler does nothing in that case.
QAction *TGameForm::CurrentAction() const
{
    if (!m_game || m_game->State == TGame::gsBet) {
        return BetAction;
    }
    return m_game->State == TGame::gsGuess ? AnswerAction : AgainAction;
}

void TGameForm::UpdateView(TGame *game)
{
    if (!game) {
        return;
    }
    ScoreLabel->setText(QStringLiteral("Счёт: %1").arg(game->Score));
    BetLabel->setText(QStringLiteral("Ставка: %1").arg(game->Bet));
    // The task's sentences are separated by a line feed and a carriage return; one break shows.
    TaskLabel->setText(QString(game->TaskText).remove(QLatin1Char('\r')));
    GameEditLabel->setText(game->PromptText);
    GameEdit->setAccessibleName(game->PromptText);
    switch (game->State) {
    case TGame::gsBet:
        BetLabel->hide();
        setColor(ScoreLabel, Qt::black);
        setColor(TaskLabel, Qt::black);
        // When there was text in the box, clearing it also runs gameEditChange, which empties the
        // notice line.
        GameEdit->clear();
        UnitsLabel->setText(QStringLiteral(", очки"));
        break;
    case TGame::gsGuess:
        BetLabel->show();
        setColor(TaskLabel, Navy);
        GameEdit->clear();
        UnitsLabel->setText(QStringLiteral(", руб."));
        break;
    // The box is not cleared here, so the player's answer stays visible beside the result until
    // the next round. The score keeps its green or red until the betting state sets it back to
    // black.
    case TGame::gsResult:
        BetLabel->hide();
        setColor(ScoreLabel, game->Won ? Green : Qt::red);
        setColor(TaskLabel, game->Won ? Green : Qt::red);
        break;
    }
    // Comes after the state has changed, so the button shows what its next click will do.
    GameButton->setText(CurrentAction()->text());
    GameButton->setAccessibleName(CurrentAction()->text());
}

void TGameForm::betActionExecute()
{
    const QString text = GameEdit->text();
    if (!m_game || text.isEmpty()) {
        return;
    }
    const std::int64_t points = wholeNumber(text);
    // A bet above the score is dropped without a new message, since gameEditChange has already put
    // one under the box. With a score of 100, a bet of 100 is placed and 101 is not.
    if (points <= m_game->Score) {
        m_game->PlaceBet(points);
    }
}

void TGameForm::answerActionExecute()
{
    const QString text = GameEdit->text();
    if (!m_game) {
        return;
    }
    if (text.isEmpty()) {
        showInfo(QStringLiteral("Введите сумму кредита в рублях."));
        return;
    }
    const std::int64_t rubles = wholeNumber(text);
    // Compares the number, not the text, so "000" is refused in the same way as "0".
    if (rubles == 0) {
        showInfo(QStringLiteral("Кредитов на 0 руб. не бывает: введите сумму больше нуля."));
        return;
    }
    m_game->Answer(rubles);
}

void TGameForm::gameEditChange()
{
    const QString text = GameEdit->text();
    if (text.isEmpty()) {
        GameEdit->ShowStringOnLabel(QString(), Qt::gray);
        return;
    }
    // Only a bet has an upper limit known to the player; a warning during the guess would compare
    // rubles with points.
    if (!m_game || m_game->State != TGame::gsBet) {
        GameEdit->ClearNotifyLabel();
        return;
    }
    bool ok = false;
    const qlonglong points = text.toLongLong(&ok);
    // Pasted text that is not a number leaves ok false and brings no warning here; wholeNumber
    // refuses it when the action runs.
    if (ok && points > m_game->Score) {
        showInfo(NotEnoughPoints);
    } else {
        GameEdit->ClearNotifyLabel();
    }
}

void TGameForm::showInfo(const QString &text)
{
    GameEdit->ShowStringOnLabel(text, Qt::red);
}

bool TGameForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GameEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Digits, Backspace and the paste key; keys without text (arrows, Enter) pass as they are.
        if (key->matches(QKeySequence::Paste) || text.isEmpty() || text.at(0).unicode() < 0x20
            || (key->modifiers() & Qt::ControlModifier)) {
            return QDialog::eventFilter(watched, event);
        }
        // Returning true swallows the key. For "7" the condition in brackets holds and the result
        // is false, so the box receives the digit; for "a" or "-" it is true and nothing is typed.
        // Pasted text does not pass this test, which is why the handlers still check the whole
        // string.
        return !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'));
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quorvan
