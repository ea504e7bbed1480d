/*
 * Replays an edit by handing a whole stored template and its selection to the restore callback,
 * not by reversing individual changes.
 */
#include "EditCommand.h"

namespace formvane {

TEditCommand::TEditCommand(TRestore restore, const QString &text, report::TReportTemplate before,
                           report::TReportTemplate after, QList<TObjectRef> selectionBefore,
                           QList<TObjectRef> selectionAfter)
    : QUndoCommand(text), m_restore(std::move(restore)), m_before(std::move(before)), m_after(std::move(after)),
      m_selectionBefore(std::move(selectionBefore)), m_selectionAfter(std::move(selectionAfter))
{
}

void TEditCommand::undo()
{
    m_restore(m_before, m_selectionBefore);
}

// A QUndoStack calls this as soon as the command is pushed, so the callback also runs when the
// edit is first recorded.
void TEditCommand::redo()
{
    m_restore(m_after, m_selectionAfter);
}

} // namespace formvane
