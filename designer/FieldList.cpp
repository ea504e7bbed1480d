/*
 * Shows the catalogue's fields as a two-level tree, groups above names, and lets the user drag or
 * activate a name to place it. Document signals lead to Refresh(), which rebuilds the rows only
 * when the list of fields differs. Field rows carry their name under NameRole and group rows carry
 * none, which is how the drag and activation code tells them apart.
 */
#include "FieldList.h"

#include "DesignCanvas.h"
#include "FieldCatalog.h"

#include <QHeaderView>
#include <QMimeData>

namespace formvane {

namespace {
constexpr int NameRole = Qt::UserRole;
}

TFieldList::TFieldList(TDesignDocument &document, QWidget *parent) : QTreeWidget(parent), m_doc(document)
{
    setAccessibleName(QStringLiteral("Поля"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Поле"), QStringLiteral("Описание")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setRootIsDecorated(true);
    connect(&m_doc, &TDesignDocument::TemplateChanged, this, &TFieldList::Refresh);
    // The file name selects the catalogue entry, so saving under another name can change the list
    // though the template is the same.
    connect(&m_doc, &TDesignDocument::FileChanged, this, &TFieldList::Refresh);
    connect(this, &QTreeWidget::itemActivated, this, &TFieldList::PlaceActivatedField);
    // A total is edited where it is listed: a click shows its properties.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const QString name = item->data(0, NameRole).toString();
        const QList<report::TReportItem> &totals = m_doc.Templ().Totals();
        for (int i = 0; i < totals.size(); ++i) {
            // The group is checked as well as the name, since a data column may be named like a
            // total. Group rows have no parent and are skipped.
            if (item->parent() && item->parent()->text(0) == TFieldCatalog::GroupCaption(TField::Group::Total)
                && totals.at(i).Text(QStringLiteral("name")) == name) {
                m_doc.SetEditTarget({TEditTarget::Kind::Total, -1, i});
            }
        }
    });
    Refresh();
}

void TFieldList::Refresh()
{
    if (m_doc.IsDragging()) {
        return; // a drag moves objects, it never changes a name; the list catches up when it ends
    }
    const QList<TField> fields = TFieldCatalog::FieldsFor(m_doc.FilePath(), m_doc.Templ());
    QStringList wanted;
    for (const TField &f : fields) {
        wanted << TFieldCatalog::GroupCaption(f.group) + QLatin1Char('/') + f.name + QLatin1Char('/') + f.caption;
    }
    // The property is unset at first and reads as an empty list, while the built-in names keep the
    // wanted list from being empty, so the first call always fills the tree.
    if (property("listed").toStringList() == wanted) {
        return; // most edits do not change the names: keep the user's scroll position and expansion
    }
    setProperty("listed", wanted);
    clear();
    QTreeWidgetItem *group = nullptr;
    TField::Group current{};
    for (const TField &f : fields) {
        // The null check is needed for the first field: current starts out as Data, so comparing
        // groups alone would create no heading for it.
        if (!group || f.group != current) {
            current = f.group;
            group = new QTreeWidgetItem(this, {TFieldCatalog::GroupCaption(f.group)});
            group->setFlags(Qt::ItemIsEnabled);
            group->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(group, {f.name, f.caption});
        item->setData(0, NameRole, f.name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
}

QStringList TFieldList::NamesIn(const QString &groupCaption) const
{
    QStringList out;
    for (int g = 0; g < topLevelItemCount(); ++g) {
        if (topLevelItem(g)->text(0) == groupCaption) {
            for (int i = 0; i < topLevelItem(g)->childCount(); ++i) {
                out << topLevelItem(g)->child(i)->data(0, NameRole).toString();
            }
        }
    }
    return out;
}

QStringList TFieldList::mimeTypes() const
{
    return {QString::fromLatin1(TDesignCanvas::FieldMime), QStringLiteral("text/plain")};
}

// Offers the bare name in the designer's own format and a bracketed form as plain text, such as
// PaymentDate and [PaymentDate]. Returning null for a row without a name means no drag starts.
QMimeData *TFieldList::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    if (items.isEmpty() || items.first()->data(0, NameRole).toString().isEmpty()) {
        return nullptr;
    }
    const QString name = items.first()->data(0, NameRole).toString();
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(TDesignCanvas::FieldMime), name.toUtf8());
    data->setText(QStringLiteral("[%1]").arg(name));
    return data;
}

// Enter or a double click puts the field on the current band, for those who do not drag.
void TFieldList::PlaceActivatedField(QTreeWidgetItem *item)
{
    const QString name = item->data(0, NameRole).toString();
    // A negative band index means there is no current band to receive the field.
    if (!name.isEmpty() && m_doc.CurrentBand() >= 0) {
        m_doc.AddField(m_doc.CurrentBand(), QPointF(0, 0), name);
    }
}

} // namespace formvane
