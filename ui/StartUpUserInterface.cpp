/*
 * Puts questions, errors and the database choice to the user in windows over m_parent, swapping
 * text and caption into the order MessageBox expects.
 */
#include "StartUpUserInterface.h"

#include "MessageBox.h"
#include "SQLiteConnectionBuildDialog.h"

namespace quorvan {

bool TStartUpUserInterface::AskQuestion(const QString &text, const QString &caption)
{
    return MessageBox::Question(m_parent, caption, text);
}

void TStartUpUserInterface::ShowError(const QString &text, const QString &caption)
{
    MessageBox::Error(m_parent, caption, text);
}

bool TStartUpUserInterface::ExecuteConnectionDialog(QString &fileName)
{
    TSQLiteConnectionBuildDialog dialog(m_parent);
    if (!dialog.Execute()) {
        return false;
    }
    // Written only after acceptance, so a refused dialog leaves the caller's name unchanged.
    fileName = dialog.GetFileName();
    return true;
}

} // namespace quorvan
