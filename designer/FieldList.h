#pragma once

#include "DesignDocument.h"

#include <QTreeWidget>

namespace formvane {

// The names a template can print, grouped; an entry dragged onto a band becomes a text "[Name]".
class TFieldList : public QTreeWidget {
    Q_OBJECT
public:
    explicit TFieldList(TDesignDocument &document, QWidget *parent = nullptr);
    void Refresh();
    // The names listed under a group's caption, for tests and the keyboard.
    QStringList NamesIn(const QString &groupCaption) const;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;

private:
    void PlaceActivatedField(QTreeWidgetItem *item);
    TDesignDocument &m_doc;
};

} // namespace formvane
