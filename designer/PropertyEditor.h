#pragma once

#include "DesignDocument.h"

#include <QWidget>

class QLabel;
class QTableWidget;
class QTableWidgetItem;

namespace formvane {

// The property panel: one row per property of the selected object, band, page, total or the
// report, as the engine's table lists them, with their Russian captions. A value the table
// refuses is reported and the row shows the old value again.
class TPropertyEditor : public QWidget {
    Q_OBJECT
public:
    explicit TPropertyEditor(TDesignDocument &document, QWidget *parent = nullptr);

    QTableWidget *Table() const { return m_table; }
    // Edits the row of that property as the user would; false when the value was refused.
    bool Commit(const QString &name, const QString &text);
    int RowOf(const QString &name) const;

protected:
    // A multi-line text is committed when it loses the focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Rebuild();
    void ReplaceCellWidget(int row, QWidget *widget);
    void ScheduleRebuild();
    void ItemChanged(QTableWidgetItem *item);
    QString Heading() const;

    TDesignDocument &m_doc;
    QLabel *m_heading = nullptr;
    QTableWidget *m_table = nullptr;
    TEditTarget m_target;
    bool m_filling = false;
    bool m_rebuildPending = false;
};

} // namespace formvane
