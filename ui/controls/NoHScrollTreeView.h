#pragma once

#include <QTreeView>

namespace quorvan {

// A tree view that never shows a horizontal scroll bar: wide node texts are clipped, or, when the
// view wraps its texts, go on on the next line of a taller row.
class TNoHScrollTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TNoHScrollTreeView(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace quorvan
