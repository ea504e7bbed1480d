#pragma once

#include "Game.h"

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvan {

class TConstraintedEdit;

// "Игра :)": the window over a TGame; it redraws itself from the game after every change.
class TGameForm : public QDialog {
    Q_OBJECT
public:
    explicit TGameForm(QWidget *parent = nullptr);
    ~TGameForm() override;

    // Starts a new game over the visitor's credits and shows the window modally.
    void Execute(IDebtorsGameVisitor *visitor, TGame::TSexOf sexOf);
    // Everything Execute does before the window is shown (a test drives the window from here).
    void Start(IDebtorsGameVisitor *visitor, TGame::TSexOf sexOf);
    void UpdateView(TGame *game);

    TGame *Game() const { return m_game.get(); }
    // The action the game button and Enter run in the current state.
    QAction *CurrentAction() const;

    QLabel *ScoreLabel, *BetLabel, *TaskLabel, *GameEditLabel, *UnitsLabel, *InfoLabel;
    TConstraintedEdit *GameEdit;
    QPushButton *GameButton;
    QAction *BetAction, *AnswerAction, *AgainAction, *CloseAction;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's phases.
    void createActions();
    void addHeader(QVBoxLayout *layout);
    void addTask(QVBoxLayout *layout);
    void addInput(QVBoxLayout *layout);
    void addFoot(QVBoxLayout *layout);
    void betActionExecute();
    void answerActionExecute();
    void gameEditChange();
    void showInfo(const QString &text);

    std::unique_ptr<TGame> m_game;
};

} // namespace quorvan
