#include "EditCommand.h"

#include "DesignDocument.h"

namespace formvane {

TEditCommand::TEditCommand(TDesignDocument *document, const QString &text, report::TReportTemplate before,
                           report::TReportTemplate after, QList<TObjectRef> selectionBefore,
                           QList<TObjectRef> selectionAfter)
    : QUndoCommand(text), m_document(document), m_before(std::move(before)), m_after(std::move(after)),
      m_selectionBefore(std::move(selectionBefore)), m_selectionAfter(std::move(selectionAfter))
{
}

void TEditCommand::undo()
{
    m_document->Restore(m_before, m_selectionBefore);
}

void TEditCommand::redo()
{
    m_document->Restore(m_after, m_selectionAfter);
}

} // namespace formvane
