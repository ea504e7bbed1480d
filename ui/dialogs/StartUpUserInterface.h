#pragma once

#include "IStartUpUserInterface.h"

class QWidget;

namespace quorvan {

// The start-up questions as application message boxes and the connection dialog.
//   TStartUpUserInterface startUpUi(&mainForm);
//   startUpController.SetUserInterface(&startUpUi);
class TStartUpUserInterface : public IStartUpUserInterface {
public:
    explicit TStartUpUserInterface(QWidget *parent = nullptr) : m_parent(parent) {}

    bool AskQuestion(const QString &text, const QString &caption) override;
    void ShowError(const QString &text, const QString &caption) override;
    bool ExecuteConnectionDialog(QString &fileName) override;
    bool ExecuteConnectionDialog(QString &target, QString &password, bool &remember) override;
    bool AskPassword(const QString &target, QString &password, bool &remember) override;

private:
    QWidget *m_parent;
};

} // namespace quorvan
