#pragma once

#include <QTreeView>

namespace quorvan {

// A tree view that never shows a horizontal scroll bar: wide node texts are clipped.
class TNoHScrollTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TNoHScrollTreeView(QWidget *parent = nullptr);
};

} // namespace quorvan
