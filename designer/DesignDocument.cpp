#include "DesignDocument.h"

#include "EReportError.h"
#include "EditCommand.h"
#include "ObjectGeometry.h"
#include "TemplateProperties.h"
#include "TemplateReader.h"
#include "TemplateRules.h"
#include "TemplateWriter.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace formvane {

using report::EReportError;
using report::TBand;
using report::TReportItem;
using report::TReportTemplate;
namespace G = TObjectGeometry;

TDesignDocument::TDesignDocument(QObject *parent) : QObject(parent)
{
    connect(&m_undo, &QUndoStack::cleanChanged, this, &TDesignDocument::fileChanged);
}

TDesignDocument::~TDesignDocument()
{
    m_undo.disconnect(this);
}

void TDesignDocument::reset(const TReportTemplate &tpl, const QString &path)
{
    m_dragging = false;
    m_tpl = tpl;
    m_path = path;
    m_selection.clear();
    m_currentBand = -1;
    m_hasExplicitTarget = false;
    m_undo.clear();
    m_undo.setClean();
    emit templateChanged();
    emit selectionChanged();
    emit fileChanged();
}

void TDesignDocument::newReport()
{
    reset(TReportTemplate(), QString());
}

void TDesignDocument::load(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    reset(report::TTemplateReader::load(absolute), absolute);
}

void TDesignDocument::save()
{
    if (m_path.isEmpty())
        throw EReportError(QStringLiteral("У отчёта ещё нет файла: выберите имя файла."));
    report::TTemplateWriter::save(m_tpl, m_path);
    m_undo.setClean();
}

void TDesignDocument::saveAs(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    report::TTemplateWriter::save(m_tpl, absolute);
    m_path = absolute;
    m_tpl.setFolder(QFileInfo(absolute).absolutePath());
    m_undo.setClean();
    emit fileChanged();
}

QString TDesignDocument::displayName() const
{
    return m_path.isEmpty() ? QStringLiteral("Новый отчёт.frf") : QFileInfo(m_path).fileName();
}

void TDesignDocument::setGrid(double mm)
{
    if (mm > 0)
        m_grid = mm;
}

// ---- selection

void TDesignDocument::select(const QList<TObjectRef> &refs)
{
    QList<TObjectRef> valid;
    for (const TObjectRef &r : refs)
        if (object(r) && !valid.contains(r))
            valid << r;
    m_hasExplicitTarget = false;
    if (!valid.isEmpty())
        m_currentBand = valid.first().band;
    m_selection = valid;
    emit selectionChanged();
}

void TDesignDocument::toggleSelected(const TObjectRef &ref)
{
    QList<TObjectRef> s = m_selection;
    if (s.contains(ref))
        s.removeAll(ref);
    else
        s << ref;
    select(s);
}

void TDesignDocument::selectAll()
{
    QList<TObjectRef> all;
    for (int b : TDesignLayout::printOrder(m_tpl))
        for (int i = 0; i < m_tpl.bands().at(b).objects().size(); ++i)
            all << TObjectRef{b, i};
    select(all);
}

void TDesignDocument::setCurrentBand(int band)
{
    m_currentBand = band >= 0 && band < m_tpl.bands().size() ? band : -1;
    emit selectionChanged();
}

const TReportItem *TDesignDocument::object(const TObjectRef &ref) const
{
    if (ref.band < 0 || ref.band >= m_tpl.bands().size())
        return nullptr;
    const QList<TReportItem> &objects = m_tpl.bands().at(ref.band).objects();
    return ref.index >= 0 && ref.index < objects.size() ? &objects.at(ref.index) : nullptr;
}

TEditTarget TDesignDocument::editTarget() const
{
    if (!m_selection.isEmpty())
        return {TEditTarget::Kind::Object, m_selection.first().band, m_selection.first().index};
    if (m_hasExplicitTarget && TTemplateProperties::exists(m_tpl, m_explicitTarget))
        return m_explicitTarget;
    if (m_currentBand >= 0)
        return {TEditTarget::Kind::Band, m_currentBand, -1};
    return {TEditTarget::Kind::Page, -1, -1};
}

void TDesignDocument::setEditTarget(const TEditTarget &target)
{
    if (target.kind == TEditTarget::Kind::Object) {
        select({TObjectRef{target.band, target.index}});
        return;
    }
    m_selection.clear();
    m_explicitTarget = target;
    m_hasExplicitTarget = true;
    if (target.kind == TEditTarget::Kind::Band)
        m_currentBand = target.band;
    emit selectionChanged();
}

// ---- undo plumbing

void TDesignDocument::restore(const TReportTemplate &tpl, const QList<TObjectRef> &selection)
{
    const QString folder = m_tpl.folder(); // the file's place is not part of an edit
    m_tpl = tpl;
    m_tpl.setFolder(folder);
    m_selection.clear();
    for (const TObjectRef &r : selection)
        if (object(r))
            m_selection << r;
    if (m_currentBand >= m_tpl.bands().size())
        m_currentBand = -1;
    emit templateChanged();
    emit selectionChanged();
}

void TDesignDocument::pushEdit(const QString &text, const TReportTemplate &before,
                               const QList<TObjectRef> &selectionBefore)
{
    if (m_tpl == before) {
        if (m_selection != selectionBefore)
            emit selectionChanged();
        return;
    }
    m_undo.push(new TEditCommand(this, text, before, m_tpl, selectionBefore, m_selection));
}

QSizeF TDesignDocument::bandSize(int band) const
{
    return QSizeF(layout().bandWidth(), std::max(0.0, m_tpl.bands().at(band).height()));
}

void TDesignDocument::placeInside(const TObjectRef &ref)
{
    TReportItem &o = objectRef(ref);
    G::setRect(o, G::keepInside(G::rect(o), bandSize(ref.band)));
}

// ---- drags

void TDesignDocument::beginDrag()
{
    // A drag the window never finished (it lost the mouse) is kept as it stands, so the step
    // before it stays in the history.
    if (m_dragging)
        commitDrag(QStringLiteral("Перемещение"));
    m_dragging = true;
    m_dragStart = m_tpl;
    m_dragSelection = m_selection;
}

void TDesignDocument::dragMove(const QPointF &deltaMm, bool snap)
{
    if (!m_dragging || m_dragSelection.isEmpty())
        return;
    m_tpl = m_dragStart;
    const double width = layout().bandWidth();
    double dx = deltaMm.x(), dy = deltaMm.y();
    if (snap) {
        // The object the drag started on lands on the grid; the others keep their distance to it.
        const QRectF anchor =
            G::rect(m_dragStart.bands().at(m_dragSelection.first().band).objects().at(m_dragSelection.first().index));
        dx = G::snap(anchor.x() + dx, m_grid) - anchor.x();
        dy = G::snap(anchor.y() + dy, m_grid) - anchor.y();
    }
    // One delta for all, limited so that every object stays inside its band; an object that is
    // already partly outside is not pushed further out, nor forced in.
    double loX = -1e9, hiX = 1e9, loY = -1e9, hiY = 1e9;
    for (const TObjectRef &r : m_dragSelection) {
        const QRectF o = G::rect(m_dragStart.bands().at(r.band).objects().at(r.index));
        const double h = std::max(0.0, m_dragStart.bands().at(r.band).height());
        loX = std::max(loX, std::min(0.0, -o.x()));
        hiX = std::min(hiX, std::max(0.0, width - o.right()));
        loY = std::max(loY, std::min(0.0, -o.y()));
        hiY = std::min(hiY, std::max(0.0, h - o.bottom()));
    }
    dx = loX <= hiX ? std::clamp(dx, loX, hiX) : 0.0;
    dy = loY <= hiY ? std::clamp(dy, loY, hiY) : 0.0;
    for (const TObjectRef &r : m_dragSelection) {
        TReportItem &o = objectRef(r);
        G::setRect(o, G::rect(o).translated(dx, dy));
    }
    emit templateChanged();
}

void TDesignDocument::dragResize(const TObjectRef &ref, int edges, const QPointF &deltaMm, bool snap)
{
    if (!m_dragging || !object(ref))
        return;
    m_tpl = m_dragStart;
    TReportItem &o = objectRef(ref);
    const QRectF r = G::rect(o);
    const QSizeF band = bandSize(ref.band);
    const double minSize = o.kind() == TReportItem::Kind::Line ? 0.0 : std::min(m_grid, 1.0);
    auto edge = [&](double v) { return snap ? G::snap(v, m_grid) : v; };
    auto bounded = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
    double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    if (edges & LeftEdge)
        left = bounded(edge(left + deltaMm.x()), std::min(0.0, r.left()), right - minSize);
    if (edges & RightEdge)
        right = bounded(edge(right + deltaMm.x()), left + minSize, std::max(band.width(), r.right()));
    if (edges & TopEdge)
        top = bounded(edge(top + deltaMm.y()), std::min(0.0, r.top()), bottom - minSize);
    if (edges & BottomEdge)
        bottom = bounded(edge(bottom + deltaMm.y()), top + minSize, std::max(band.height(), r.bottom()));
    G::setRect(o, QRectF(QPointF(left, top), QPointF(right, bottom)));
    emit templateChanged();
}

void TDesignDocument::dragBandHeight(int band, double deltaMm, bool snap)
{
    if (!m_dragging || band < 0 || band >= m_tpl.bands().size())
        return;
    m_tpl = m_dragStart;
    double h = m_tpl.bands().at(band).height() + deltaMm;
    if (snap)
        h = G::snap(h, m_grid);
    // A band never gets shorter than its objects: they must stay inside it.
    double lowest = 0;
    for (const TReportItem &o : m_tpl.bands().at(band).objects())
        lowest = std::max(lowest, G::rect(o).bottom());
    h = G::roundMm(std::max({h, lowest, 0.0}));
    if (std::abs(h - m_tpl.bands().at(band).height()) > 1e-9)
        m_tpl.bands()[band].item().setProperty(QStringLiteral("height"), h);
    emit templateChanged();
}

void TDesignDocument::commitDrag(const QString &text)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    pushEdit(text, m_dragStart, m_dragSelection);
    m_dragStart = TReportTemplate();
}

void TDesignDocument::cancelDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_tpl = m_dragStart;
    m_dragStart = TReportTemplate();
    emit templateChanged();
}

// ---- object edits

void TDesignDocument::moveSelection(const QPointF &deltaMm)
{
    beginDrag();
    dragMove(deltaMm, false);
    commitDrag(QStringLiteral("Перемещение"));
}

void TDesignDocument::resizeSelection(const QPointF &deltaMm)
{
    const TReportTemplate before = m_tpl;
    for (const TObjectRef &r : m_selection) {
        TReportItem &o = objectRef(r);
        const QRectF old = G::rect(o);
        const QSizeF band = bandSize(r.band);
        const double minSize = o.kind() == TReportItem::Kind::Line ? 0.0 : std::min(m_grid, 1.0);
        const double w = std::clamp(old.width() + deltaMm.x(), std::min(minSize, old.width()),
                                    std::max(old.width(), band.width() - old.x()));
        const double h = std::clamp(old.height() + deltaMm.y(), std::min(minSize, old.height()),
                                    std::max(old.height(), band.height() - old.y()));
        G::setRect(o, QRectF(old.topLeft(), QSizeF(w, h)));
    }
    pushEdit(QStringLiteral("Изменение размера"), before, m_selection);
}

void TDesignDocument::align(Align how)
{
    if (m_selection.size() < 2)
        return;
    const TReportTemplate before = m_tpl;
    const QRectF ref = G::rect(*object(m_selection.first()));
    for (const TObjectRef &r : m_selection.mid(1)) {
        TReportItem &o = objectRef(r);
        QRectF rect = G::rect(o);
        switch (how) {
        case Align::Left:
            rect.moveLeft(ref.left());
            break;
        case Align::Right:
            rect.moveRight(ref.right());
            break;
        case Align::Top:
            rect.moveTop(ref.top());
            break;
        case Align::Bottom:
            rect.moveBottom(ref.bottom());
            break;
        case Align::HCenter:
            rect.moveLeft(ref.center().x() - rect.width() / 2);
            break;
        case Align::VCenter:
            rect.moveTop(ref.center().y() - rect.height() / 2);
            break;
        }
        G::setRect(o, G::keepInside(rect, bandSize(r.band)));
    }
    pushEdit(QStringLiteral("Выравнивание"), before, m_selection);
}

void TDesignDocument::makeSameSize(SameSize how)
{
    if (m_selection.size() < 2)
        return;
    const TReportTemplate before = m_tpl;
    const QRectF ref = G::rect(*object(m_selection.first()));
    for (const TObjectRef &r : m_selection.mid(1)) {
        TReportItem &o = objectRef(r);
        QRectF rect = G::rect(o);
        if (how != SameSize::Height)
            rect.setWidth(ref.width());
        if (how != SameSize::Width)
            rect.setHeight(ref.height());
        G::setRect(o, G::keepInside(rect, bandSize(r.band)));
    }
    pushEdit(QStringLiteral("Выравнивание размеров"), before, m_selection);
}

void TDesignDocument::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    QList<TObjectRef> doomed = m_selection;
    std::sort(doomed.begin(), doomed.end());
    for (auto it = doomed.crbegin(); it != doomed.crend(); ++it)
        m_tpl.bands()[it->band].objects().removeAt(it->index);
    m_selection.clear();
    pushEdit(QStringLiteral("Удаление"), before, selectionBefore);
}

QString TDesignDocument::copySelection() const
{
    if (m_selection.isEmpty())
        return QString();
    TReportTemplate clip;
    TBand &band = clip.addBand(TBand::Type::Summary, 0);
    for (const TObjectRef &r : m_selection)
        band.objects().append(*object(r));
    return QString::fromUtf8(report::TTemplateWriter::toXml(clip));
}

bool TDesignDocument::paste(const QString &text, int band)
{
    if (band < 0 || band >= m_tpl.bands().size())
        return false;
    QList<TReportItem> objects;
    try {
        const TReportTemplate clip = report::TTemplateReader::parse(text.toUtf8(), QStringLiteral("буфер обмена"));
        for (const TBand &b : clip.bands())
            objects += b.objects();
    } catch (const EReportError &) {
        return false; // not our objects: nothing to paste
    }
    if (objects.isEmpty())
        return false;
    // Pasted exactly over what was copied, the copies would hide behind their originals: they
    // go one grid step down and to the right instead.
    QList<QRectF> occupied;
    for (const TReportItem &o : m_tpl.bands().at(band).objects())
        occupied << G::rect(o);
    bool covers = false;
    for (const TReportItem &o : objects)
        covers = covers || occupied.contains(G::rect(o));
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    m_selection.clear();
    for (TReportItem o : objects) {
        if (covers)
            G::setRect(o, G::rect(o).translated(m_grid, m_grid));
        m_tpl.bands()[band].objects().append(o);
        const TObjectRef ref{band, static_cast<int>(m_tpl.bands().at(band).objects().size()) - 1};
        placeInside(ref);
        m_selection << ref;
    }
    m_currentBand = band;
    pushEdit(QStringLiteral("Вставка"), before, selectionBefore);
    return true;
}

TObjectRef TDesignDocument::addObject(int band, const TReportItem &object)
{
    if (band < 0 || band >= m_tpl.bands().size() || !TReportItem::isObjectKind(object.kind()))
        return {};
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    m_tpl.bands()[band].objects().append(object);
    const TObjectRef ref{band, static_cast<int>(m_tpl.bands().at(band).objects().size()) - 1};
    placeInside(ref);
    m_selection = {ref};
    m_currentBand = band;
    pushEdit(QStringLiteral("Добавление объекта"), before, selectionBefore);
    return ref;
}

TObjectRef TDesignDocument::addField(int band, const QPointF &at, const QString &field)
{
    TReportItem text(TReportItem::Kind::Text);
    text.setProperty(QStringLiteral("text"), QStringLiteral("[%1]").arg(field));
    const double height =
        band >= 0 && band < m_tpl.bands().size() ? std::min(5.0, m_tpl.bands().at(band).height()) : 5.0;
    G::setRect(text, QRectF(G::snap(at.x(), m_grid), G::snap(at.y(), m_grid), 30, std::max(height, 1.0)));
    return addObject(band, text);
}

// ---- bands, totals, properties

int TDesignDocument::addBand(TBand::Type type)
{
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    int added = -1;
    TTemplateRules::checked(m_tpl, [&] {
        const TBand band = TTemplateRules::newBand(m_tpl, type, m_currentBand);
        m_tpl.bands().append(band);
        added = static_cast<int>(m_tpl.bands().size()) - 1;
    });
    m_selection.clear();
    m_currentBand = added;
    m_hasExplicitTarget = false;
    pushEdit(QStringLiteral("Добавление полосы"), before, selectionBefore);
    return added;
}

void TDesignDocument::deleteBand(int band)
{
    if (band < 0 || band >= m_tpl.bands().size())
        return;
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    TTemplateRules::checked(m_tpl, [&] { m_tpl.bands().removeAt(band); });
    m_selection.clear();
    m_currentBand = -1;
    pushEdit(QStringLiteral("Удаление полосы"), before, selectionBefore);
}

bool TDesignDocument::canMoveBand(int band, int direction) const
{
    if (band < 0 || band >= m_tpl.bands().size() || direction == 0)
        return false;
    const TBand::Type type = m_tpl.bands().at(band).type();
    for (int i = band + direction; i >= 0 && i < m_tpl.bands().size(); i += direction)
        if (m_tpl.bands().at(i).type() == type)
            return true;
    return false;
}

void TDesignDocument::moveBand(int band, int direction)
{
    if (!canMoveBand(band, direction))
        return;
    const TBand::Type type = m_tpl.bands().at(band).type();
    int other = band + direction;
    while (m_tpl.bands().at(other).type() != type)
        other += direction;
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    m_tpl.bands().swapItemsAt(band, other);
    for (TObjectRef &r : m_selection)
        r.band = r.band == band ? other : (r.band == other ? band : r.band);
    m_currentBand = other;
    pushEdit(QStringLiteral("Изменение порядка полос"), before, selectionBefore);
}

void TDesignDocument::setBandHeight(int band, double heightMm)
{
    if (band < 0 || band >= m_tpl.bands().size())
        return;
    beginDrag();
    dragBandHeight(band, heightMm - m_tpl.bands().at(band).height(), false);
    commitDrag(QStringLiteral("Изменение высоты полосы"));
}

int TDesignDocument::addTotal()
{
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    TReportItem total(TReportItem::Kind::Total);
    total.setProperty(QStringLiteral("name"), TTemplateRules::freeName(m_tpl, QStringLiteral("Итог")));
    total.setProperty(QStringLiteral("function"), QStringLiteral("count"));
    m_tpl.totals().append(total);
    const int index = static_cast<int>(m_tpl.totals().size()) - 1;
    m_selection.clear();
    m_explicitTarget = {TEditTarget::Kind::Total, -1, index};
    m_hasExplicitTarget = true;
    pushEdit(QStringLiteral("Добавление итога"), before, selectionBefore);
    return index;
}

void TDesignDocument::deleteTotal(int index)
{
    if (index < 0 || index >= m_tpl.totals().size())
        return;
    const TReportTemplate before = m_tpl;
    m_tpl.totals().removeAt(index);
    m_hasExplicitTarget = false;
    pushEdit(QStringLiteral("Удаление итога"), before, m_selection);
}

void TDesignDocument::setProperty(const TEditTarget &target, const QString &name, const QString &text)
{
    const report::TPropertyInfo *info = TTemplateProperties::find(m_tpl, target, name);
    if (!info)
        throw EReportError(QStringLiteral("Нет свойства «%1».").arg(name));
    QList<TEditTarget> targets{target};
    if (target.kind == TEditTarget::Kind::Object && m_selection.contains(TObjectRef{target.band, target.index})) {
        targets.clear();
        for (const TObjectRef &r : m_selection)
            if (TReportItem::findProperty(object(r)->kind(), name))
                targets << TEditTarget{TEditTarget::Kind::Object, r.band, r.index};
    }
    const TReportTemplate before = m_tpl;
    const double width = layout().bandWidth();
    TTemplateRules::checked(m_tpl, [&] {
        for (const TEditTarget &t : targets) {
            TTemplateProperties::apply(m_tpl, t, name, text);
            TTemplateRules::checkFits(m_tpl, t, name, width);
        }
    });
    pushEdit(QStringLiteral("Изменение свойства «%1»").arg(info->caption), before, m_selection);
}

} // namespace formvane
