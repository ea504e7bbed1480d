/*
 * Fills a two-column table with the properties of whatever the document currently has as its edit
 * target and sends edits back to the document. Changes of selection or template schedule a
 * rebuild, which fixes the target, then creates or reuses an editor per row according to the
 * property's type. Edits from cells, combo boxes and multi-line editors meet in one commit
 * function. It writes to the target remembered by the last rebuild, and a flag keeps the filling
 * of the table from being taken for user edits.
 */
#include "PropertyEditor.h"

#include "EReportError.h"
#include "Prompts.h"
#include "TemplateProperties.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace formvane {

using report::TPropertyInfo;

namespace {

// Item data slot holding the property's internal name; the visible caption is for display, and
// lookups and commits go by this name.
constexpr int NameRole = Qt::UserRole;

QString KindCaption(report::TReportItem::Kind kind)
{
    switch (kind) {
    case report::TReportItem::Kind::Text:
        return QStringLiteral("Текст");
    case report::TReportItem::Kind::Line:
        return QStringLiteral("Линия");
    case report::TReportItem::Kind::Rect:
        return QStringLiteral("Прямоугольник");
    case report::TReportItem::Kind::Image:
        return QStringLiteral("Рисунок");
    default:
        return QString();
    }
}

} // namespace

// The first fill is done directly, so the table is ready when the constructor returns; later ones
// go through the scheduler.
TPropertyEditor::TPropertyEditor(TDesignDocument &document, QWidget *parent) : QWidget(parent), m_doc(document)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_heading = new QLabel(this);
    m_heading->setWordWrap(true);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_table = new QTableWidget(0, 2, this);
    m_table->setAccessibleName(QStringLiteral("Свойства"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Свойство"), QStringLiteral("Значение")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_heading->setBuddy(m_table);
    layout->addWidget(m_heading);
    layout->addWidget(m_table);
    connect(m_table, &QTableWidget::itemChanged, this, &TPropertyEditor::ItemChanged);
    connect(&m_doc, &TDesignDocument::SelectionChanged, this, &TPropertyEditor::ScheduleRebuild);
    connect(&m_doc, &TDesignDocument::TemplateChanged, this, &TPropertyEditor::ScheduleRebuild);
    Rebuild();
}

// Reads m_target, so Rebuild must set that first; the band, total and object indexes must still be
// valid in the current template. For a text object with three objects selected, the result names
// the text and adds that 2 more are selected.
QString TPropertyEditor::Heading() const
{
    const report::TReportTemplate &tpl = m_doc.Templ();
    switch (m_target.kind) {
    case TEditTarget::Kind::Report:
        return QStringLiteral("Отчёт");
    case TEditTarget::Kind::Page:
        return QStringLiteral("Страница");
    case TEditTarget::Kind::Band:
        return QStringLiteral("Полоса: ") + TDesignLayout::BandCaption(tpl.Bands().at(m_target.band));
    case TEditTarget::Kind::Total:
        return QStringLiteral("Итог «%1»").arg(tpl.Totals().at(m_target.index).Text(QStringLiteral("name")));
    case TEditTarget::Kind::Object: {
        const QString kind = KindCaption(m_doc.Object({m_target.band, m_target.index})->ItemKind());
        const int count = static_cast<int>(m_doc.Selection().size());
        return count > 1 ? QStringLiteral("%1 и ещё объектов: %2").arg(kind, QString::number(count - 1)) : kind;
    }
    }
    return QString();
}

// The zero timer runs Rebuild once control is back in the event loop. Several signals in a row,
// such as a template change followed by a selection change, share one rebuild through the pending
// flag.
void TPropertyEditor::ScheduleRebuild()
{
    // Never rebuild the table from inside one of its own signals.
    if (m_rebuildPending) {
        return;
    }
    m_rebuildPending = true;
    QTimer::singleShot(0, this, &TPropertyEditor::Rebuild);
}

// Rows are reused by position: whatever an earlier target left in a row is kept if it suits the
// new property, otherwise replaced.
void TPropertyEditor::Rebuild()
{
    // Cleared before the work starts, so that a change signalled during the fill can schedule
    // another pass.
    m_rebuildPending = false;
    // The target stays fixed until the next rebuild, so commits go to the object the rows were
    // filled from.
    m_target = m_doc.EditTarget();
    m_heading->setText(Heading());
    const report::TReportTemplate &tpl = m_doc.Templ();
    const QList<TPropertyInfo> &props = TTemplateProperties::Of(tpl, m_target);
    // While this is set, itemChanged signals and focus losses caused by the fill itself are
    // ignored; without it, filling a cell would commit its value back to the document.
    m_filling = true;
    m_table->setRowCount(static_cast<int>(props.size()));
    for (int row = 0; row < props.size(); ++row) {
        const TPropertyInfo &p = props.at(row);
        auto *caption = new QTableWidgetItem(p.caption);
        // Enabled without the editable flag: the caption column cannot be edited.
        caption->setFlags(Qt::ItemIsEnabled);
        caption->setData(NameRole, p.name);
        caption->setToolTip(p.name);
        m_table->setItem(row, 0, caption);
        const QString value = TTemplateProperties::Text(tpl, m_target, p.name);
        if (p.isContent) {
            // A text may have several lines; a one-line cell editor would lose them.
            auto *edit = qobject_cast<QPlainTextEdit *>(m_table->cellWidget(row, 1));
            if (!edit) {
                edit = new QPlainTextEdit;
                edit->setAccessibleName(p.caption);
                edit->setTabChangesFocus(true);
                edit->setProperty("name", p.name);
                edit->installEventFilter(this);
                ReplaceCellWidget(row, edit);
                m_table->setRowHeight(row, edit->fontMetrics().lineSpacing() * 4 + 8);
            }
            // Setting the text again would reset the cursor and the undo history, so an editor
            // that already shows the value is left alone.
            if (edit->toPlainText() != value) {
                edit->setPlainText(value);
            }
        } else if (p.type == TPropertyInfo::Type::Enum || p.type == TPropertyInfo::Type::Bool) {
            auto *combo = qobject_cast<QComboBox *>(m_table->cellWidget(row, 1));
            // A combo box is reused just for the same property, because its list of choices and
            // its commit handler were made for that name.
            if (!combo || combo->property("name").toString() != p.name) {
                combo = new QComboBox;
                combo->setProperty("name", p.name);
                combo->setAccessibleName(p.caption);
                if (p.type == TPropertyInfo::Type::Bool) {
                    combo->addItem(QStringLiteral("Да"), QStringLiteral("true"));
                    combo->addItem(QStringLiteral("Нет"), QStringLiteral("false"));
                } else {
                    for (const QString &choice : p.choices) {
                        combo->addItem(TTemplateProperties::ChoiceCaption(choice), choice);
                    }
                }
                // The handler outlives this loop, so it captures its own copy of the name instead
                // of the reference p.
                const QString name = p.name;
                // The activated signal comes from a choice by the user, not from setCurrentIndex,
                // so selecting the current value below commits nothing.
                connect(combo, &QComboBox::activated, this,
                        [this, combo, name](int index) { Commit(name, combo->itemData(index).toString()); });
                ReplaceCellWidget(row, combo);
            }
            // The lookup goes by the stored value, not the caption; a value missing from the
            // choices gives -1 and leaves the box with no selection.
            combo->setCurrentIndex(combo->findData(value));
        } else {
            // A plain cell cannot show its text under a leftover widget, and the row may still
            // have the height of a multi-line editor, so both are put back.
            if (QWidget *old = m_table->cellWidget(row, 1)) {
                old->hide(); // it is deleted later; until then it must not show over the new row
                m_table->removeCellWidget(row, 1);
                m_table->setRowHeight(row, m_table->verticalHeader()->defaultSectionSize());
            }
            auto *item = new QTableWidgetItem(value);
            item->setData(NameRole, p.name);
            item->setToolTip(p.caption);
            m_table->setItem(row, 1, item);
        }
    }
    m_filling = false;
}

// Any plain item is removed first, so the cell's old text does not remain beneath the widget. The
// table takes ownership of the new widget.
void TPropertyEditor::ReplaceCellWidget(int row, QWidget *widget)
{
    if (QWidget *old = m_table->cellWidget(row, 1)) {
        old->hide(); // the table deletes it later; until then it must not show over the new one
    }
    m_table->setItem(row, 1, nullptr);
    m_table->setCellWidget(row, 1, widget);
}

bool TPropertyEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Only an editor still showing its row commits: one being replaced by a rebuild for another
    // target loses the focus too.
    if (event->type() == QEvent::FocusOut && !m_filling) {
        if (auto *edit = qobject_cast<QPlainTextEdit *>(watched)) {
            const QString name = edit->property("name").toString();
            const int row = RowOf(name);
            // Compares the editor with the widget now in the row, because another editor may
            // already stand in the row for the same property name.
            if (row >= 0 && m_table->cellWidget(row, 1) == edit) {
                Commit(name, edit->toPlainText());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gives -1 when the current target has no such property; callers must check before using the row.
int TPropertyEditor::RowOf(const QString &name) const
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (m_table->item(row, 0) && m_table->item(row, 0)->data(NameRole).toString() == name) {
            return row;
        }
    }
    return -1;
}

// The signal also fires for programmatic changes and for the caption column; neither is an edit.
void TPropertyEditor::ItemChanged(QTableWidgetItem *item)
{
    if (m_filling || item->column() != 1) {
        return;
    }
    Commit(item->data(NameRole).toString(), item->text());
}

// Text equal to the stored value counts as success without touching the document, so merely
// leaving an editor makes no change. When the document throws, the message is shown and a rebuild
// is scheduled instead of run at once, since this may be running inside a signal of the very cell
// that has to be refilled.
bool TPropertyEditor::Commit(const QString &name, const QString &text)
{
    if (TTemplateProperties::Text(m_doc.Templ(), m_target, name) == text) {
        return true;
    }
    try {
        m_doc.SetProperty(m_target, name, text);
        return true;
    } catch (const report::EReportError &e) {
        TPrompts::Error(this, e.Message());
        ScheduleRebuild();
        return false;
    }
}

} // namespace formvane
