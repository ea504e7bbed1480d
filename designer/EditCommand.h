#pragma once

#include "DesignLayout.h"
#include "ReportTemplate.h"

#include <QList>
#include <QUndoCommand>

#include <functional>

namespace formvane {

// One edit of the designer: the template before and after it, with the selection of each side.
// Templates are implicitly shared lists, so a copy costs little more than the band it changed,
// and undoing any edit, however it was made, gives back exactly the model it started from.
class TEditCommand : public QUndoCommand {
public:
    // Puts a template and its selection back into whatever is being edited (the document, which
    // sits above the commands and so is known to them only through this).
    using TRestore = std::function<void(const report::TReportTemplate &, const QList<TObjectRef> &)>;

    TEditCommand(TRestore restore, const QString &text, report::TReportTemplate before, report::TReportTemplate after,
                 QList<TObjectRef> selectionBefore, QList<TObjectRef> selectionAfter);

    void undo() override;
    void redo() override;

private:
    TRestore m_restore;
    report::TReportTemplate m_before;
    report::TReportTemplate m_after;
    QList<TObjectRef> m_selectionBefore;
    QList<TObjectRef> m_selectionAfter;
};

} // namespace formvane
