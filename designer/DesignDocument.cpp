/*
 * Holds the edit logic of one template. An edit copies the template, changes it in place and hands
 * both states to PushEdit, which puts one command on the undo stack or drops an edit that made no
 * difference. Undo and redo come back through Restore, which swaps the whole template rather than
 * reversing single steps. Drags work the same way, stretched over time: BeginDrag takes the
 * snapshot, the drag methods rebuild the template from it at each step, and CommitDrag or
 * CancelDrag ends it. The first selected object leads: snapping, alignment and the current band go
 * by it.
 */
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
    // Crossing the saved state by an edit, undo or redo changes IsModified(), so it is passed on
    // as a change of the file's state.
    connect(&m_undo, &QUndoStack::cleanChanged, this, &TDesignDocument::FileChanged);
}

TDesignDocument::~TDesignDocument()
{
    // The stack is a member and is destroyed after this body has run, so its connections to this
    // object have to go here.
    m_undo.disconnect(this);
}

// The template and path are replaced before the stack is cleared, because clearing can emit
// cleanChanged and so FileChanged while this method is still running. An unfinished drag is
// dropped without an undo step, and a late CommitDrag or CancelDrag then does nothing.
void TDesignDocument::Reset(const TReportTemplate &tpl, const QString &path)
{
    m_dragging = false;
    m_tpl = tpl;
    m_path = path;
    m_selection.clear();
    m_currentBand = -1;
    m_hasExplicitTarget = false;
    m_undo.clear();
    m_undo.setClean();
    emit TemplateChanged();
    emit SelectionChanged();
    // Emitted explicitly because the path may have changed while the stack was clean before and
    // after, in which case cleanChanged stays silent.
    emit FileChanged();
}

void TDesignDocument::NewReport()
{
    Reset(TReportTemplate(), QString());
}

void TDesignDocument::Load(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The reader runs before Reset is entered, so an exception from it leaves the open document,
    // its history and its selection as they were.
    Reset(report::TTemplateReader::Load(absolute), absolute);
}

void TDesignDocument::Save()
{
    if (m_path.isEmpty()) {
        throw EReportError(QStringLiteral("У отчёта ещё нет файла: выберите имя файла."));
    }
    // Marked clean after the write: if the writer throws, the document still counts as modified.
    report::TTemplateWriter::Save(m_tpl, m_path);
    m_undo.setClean();
}

void TDesignDocument::SaveAs(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The write comes first, so a failure keeps the old path. The path and folder switch to the
    // new place once the file has been written.
    report::TTemplateWriter::Save(m_tpl, absolute);
    m_path = absolute;
    m_tpl.SetFolder(QFileInfo(absolute).absolutePath());
    m_undo.setClean();
    // A clean document saved under another name causes no cleanChanged, yet its display name is
    // different now.
    emit FileChanged();
}

QString TDesignDocument::DisplayName() const
{
    return m_path.isEmpty() ? QStringLiteral("Новый отчёт.frf") : QFileInfo(m_path).fileName();
}

void TDesignDocument::SetGrid(double mm)
{
    // The step stays positive, since it is used for snapping, for the smallest object size and for
    // the paste offset. Zero or a negative value leaves the old step in force.
    if (mm > 0) {
        m_grid = mm;
    }
}

// ---- selection

void TDesignDocument::Select(const QList<TObjectRef> &refs)
{
    // References to missing objects and repeats are dropped and the order is kept, because the
    // first entry leads in alignment, sizing and snapping. An empty result leaves the current band
    // alone, so clicking off an object does not lose the band.
    QList<TObjectRef> valid;
    for (const TObjectRef &r : refs) {
        if (Object(r) && !valid.contains(r)) {
            valid << r;
        }
    }
    m_hasExplicitTarget = false;
    if (!valid.isEmpty()) {
        m_currentBand = valid.first().band;
    }
    m_selection = valid;
    emit SelectionChanged();
}

void TDesignDocument::ToggleSelected(const TObjectRef &ref)
{
    // A newly added object goes to the end and does not take the lead from the first one. Taking
    // the first one out passes the lead to the next in the list.
    QList<TObjectRef> s = m_selection;
    if (s.contains(ref)) {
        s.removeAll(ref);
    } else {
        s << ref;
    }
    Select(s);
}

void TDesignDocument::SelectAll()
{
    // Collected in print order, so the leading object comes from the topmost band that has
    // objects, not from the first band in the file.
    QList<TObjectRef> all;
    for (int b : TDesignLayout::PrintOrder(m_tpl)) {
        for (int i = 0; i < m_tpl.Bands().at(b).Objects().size(); ++i) {
            all << TObjectRef{b, i};
        }
    }
    Select(all);
}

void TDesignDocument::SetCurrentBand(int band)
{
    // An index outside the list, negative or too large, means no current band and is stored as -1.
    m_currentBand = band >= 0 && band < m_tpl.Bands().size() ? band : -1;
    emit SelectionChanged();
}

// Returns nullptr when the band or the index is out of range, which makes it the validity test for
// references. The pointer leads into the template's own lists, so do not keep it across an edit, a
// drag step or an undo.
const TReportItem *TDesignDocument::Object(const TObjectRef &ref) const
{
    if (ref.band < 0 || ref.band >= m_tpl.Bands().size()) {
        return nullptr;
    }
    const QList<TReportItem> &objects = m_tpl.Bands().at(ref.band).Objects();
    return ref.index >= 0 && ref.index < objects.size() ? &objects.at(ref.index) : nullptr;
}

TEditTarget TDesignDocument::EditTarget() const
{
    if (!m_selection.isEmpty()) {
        return {TEditTarget::Kind::Object, m_selection.first().band, m_selection.first().index};
    }
    // The explicit target is checked each time because undo can remove what it names: after
    // AddTotal is undone, its total is gone and the choice falls through to the band or the page.
    if (m_hasExplicitTarget && TTemplateProperties::Exists(m_tpl, m_explicitTarget)) {
        return m_explicitTarget;
    }
    if (m_currentBand >= 0) {
        return {TEditTarget::Kind::Band, m_currentBand, -1};
    }
    return {TEditTarget::Kind::Page, -1, -1};
}

void TDesignDocument::SetEditTarget(const TEditTarget &target)
{
    // An object becomes the target by being selected, so a reference to a missing object is
    // filtered out there.
    if (target.kind == TEditTarget::Kind::Object) {
        Select({TObjectRef{target.band, target.index}});
        return;
    }
    // The selection has precedence in EditTarget, so it must be emptied for the explicit target to
    // show.
    m_selection.clear();
    m_explicitTarget = target;
    m_hasExplicitTarget = true;
    if (target.kind == TEditTarget::Kind::Band) {
        m_currentBand = target.band;
    }
    emit SelectionChanged();
}

// ---- undo plumbing

void TDesignDocument::Restore(const TReportTemplate &tpl, const QList<TObjectRef> &selection)
{
    const QString folder = m_tpl.Folder(); // the file's place is not part of an edit
    m_tpl = tpl;
    m_tpl.SetFolder(folder);
    // References are checked against the template just put back, since it may hold fewer bands or
    // objects than the one it replaces.
    m_selection.clear();
    for (const TObjectRef &r : selection) {
        if (Object(r)) {
            m_selection << r;
        }
    }
    // Undoing an added band can leave the current band pointing past the end of the list.
    if (m_currentBand >= m_tpl.Bands().size()) {
        m_currentBand = -1;
    }
    emit TemplateChanged();
    emit SelectionChanged();
}

// Called after the change: m_tpl and m_selection already hold the new state, and the arguments
// hold the old one. An edit that left the template equal adds no step, but a selection changed
// along the way is still announced.
void TDesignDocument::PushEdit(const QString &text, const TReportTemplate &before,
                               const QList<TObjectRef> &selectionBefore)
{
    if (m_tpl == before) {
        if (m_selection != selectionBefore) {
            emit SelectionChanged();
        }
        return;
    }
    // The command reaches the document through this captured pointer. The stack belongs to the
    // document, so its commands go with it.
    const auto restore = [this](const TReportTemplate &tpl, const QList<TObjectRef> &selection) {
        Restore(tpl, selection);
    };
    // QUndoStack::push() calls the command's redo() before it returns, so callers finish their
    // changes to selection, current band and target before they get here.
    m_undo.push(new TEditCommand(restore, text, before, m_tpl, selectionBefore, m_selection));
}

QSizeF TDesignDocument::BandSize(int band) const
{
    // The width is the same for each band and comes from a layout built anew on the call; a
    // negative height counts as zero. The band index must be valid.
    return QSizeF(Layout().BandWidth(), std::max(0.0, m_tpl.Bands().at(band).Height()));
}

void TDesignDocument::PlaceInside(const TObjectRef &ref)
{
    TReportItem &o = ObjectRef(ref);
    G::SetRect(o, G::KeepInside(G::Rect(o), BandSize(ref.band)));
}

// ---- drags

void TDesignDocument::BeginDrag()
{
    // A drag the window never finished (it lost the mouse) is kept as it stands, so the step
    // before it stays in the history.
    if (m_dragging) {
        CommitDrag(QStringLiteral("Перемещение"));
    }
    // The selection is saved with the template, so that undoing the drag brings back the selection
    // it started with.
    m_dragging = true;
    m_dragStart = m_tpl;
    m_dragSelection = m_selection;
}

void TDesignDocument::DragMove(const QPointF &deltaMm, bool snap)
{
    if (!m_dragging || m_dragSelection.isEmpty()) {
        return;
    }
    // Each step starts over from the snapshot, so deltaMm is the whole distance since the drag
    // began, not the distance since the last step.
    m_tpl = m_dragStart;
    const double width = Layout().BandWidth();
    double dx = deltaMm.x(), dy = deltaMm.y();
    if (snap) {
        // The object the drag started on lands on the grid; the others keep their distance to it.
        const QRectF anchor =
            G::Rect(m_dragStart.Bands().at(m_dragSelection.first().band).Objects().at(m_dragSelection.first().index));
        // The delta is corrected, not each position. With the anchor at 3.4, a delta of 2.3 and
        // Snap turning 5.7 into 6, dx becomes 2.6, and another object at 10.2 goes to 12.8.
        dx = G::Snap(anchor.x() + dx, m_grid) - anchor.x();
        dy = G::Snap(anchor.y() + dy, m_grid) - anchor.y();
    }
    // One delta for all, limited so that every object stays inside its band; an object that is
    // already partly outside is not pushed further out, nor forced in.
    double loX = -1e9, hiX = 1e9, loY = -1e9, hiY = 1e9;
    // Example: in a band 190 wide, objects spanning 10 to 40 and 100 to 180 give loX = max(-10,
    // -100) = -10 and hiX = min(150, 10) = 10. An object already ending at 195 gives hiX = 0. No
    // lower limit is above zero and no upper one below it, so standing still stays possible.
    for (const TObjectRef &r : m_dragSelection) {
        const QRectF o = G::Rect(m_dragStart.Bands().at(r.band).Objects().at(r.index));
        const double h = std::max(0.0, m_dragStart.Bands().at(r.band).Height());
        loX = std::max(loX, std::min(0.0, -o.x()));
        hiX = std::min(hiX, std::max(0.0, width - o.right()));
        loY = std::max(loY, std::min(0.0, -o.y()));
        hiY = std::min(hiY, std::max(0.0, h - o.bottom()));
    }
    // Limiting comes after snapping, so the band's edge wins over the grid: an object pushed
    // against it may stop off the grid.
    dx = loX <= hiX ? std::clamp(dx, loX, hiX) : 0.0;
    dy = loY <= hiY ? std::clamp(dy, loY, hiY) : 0.0;
    for (const TObjectRef &r : m_dragSelection) {
        TReportItem &o = ObjectRef(r);
        G::SetRect(o, G::Rect(o).translated(dx, dy));
    }
    emit TemplateChanged();
}

void TDesignDocument::DragResize(const TObjectRef &ref, int edges, const QPointF &deltaMm, bool snap)
{
    if (!m_dragging || !Object(ref)) {
        return;
    }
    m_tpl = m_dragStart;
    TReportItem &o = ObjectRef(ref);
    const QRectF r = G::Rect(o);
    const QSizeF band = BandSize(ref.band);
    // A line may shrink to nothing in one direction, as a horizontal or vertical one does. Other
    // objects keep at least one grid step or 1 mm, whichever is less.
    const double minSize = o.ItemKind() == TReportItem::Kind::Line ? 0.0 : std::min(m_grid, 1.0);
    auto edge = [&](double v) { return snap ? G::Snap(v, m_grid) : v; };
    // Not std::clamp, whose behaviour is undefined when the lower limit exceeds the upper one.
    // That happens here with an object already smaller than minSize: at left 0 and width 0.5 with
    // minSize 1, the left edge has limits 0 and -0.5, and the lower one, 0, wins.
    auto bounded = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
    double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    if (edges & LeftEdge) {
        // An edge may go as far as the band's border, or stay where it was if the object already
        // stuck out. The opposite edge does not move; it bounds this one at the distance minSize.
        left = bounded(edge(left + deltaMm.x()), std::min(0.0, r.left()), right - minSize);
    }
    if (edges & RightEdge) {
        // In a band 190 wide, an object from 150 to 180 dragged by 15 would end at 195 and is held
        // at 190. If it ended at 200 to begin with, 200 is the limit.
        right = bounded(edge(right + deltaMm.x()), left + minSize, std::max(band.width(), r.right()));
    }
    if (edges & TopEdge) {
        top = bounded(edge(top + deltaMm.y()), std::min(0.0, r.top()), bottom - minSize);
    }
    if (edges & BottomEdge) {
        bottom = bounded(edge(bottom + deltaMm.y()), top + minSize, std::max(band.height(), r.bottom()));
    }
    G::SetRect(o, QRectF(QPointF(left, top), QPointF(right, bottom)));
    emit TemplateChanged();
}

void TDesignDocument::DragBandHeight(int band, double deltaMm, bool snap)
{
    if (!m_dragging || band < 0 || band >= m_tpl.Bands().size()) {
        return;
    }
    m_tpl = m_dragStart;
    double h = m_tpl.Bands().at(band).Height() + deltaMm;
    if (snap) {
        // The resulting height is put on the grid, not the distance dragged.
        h = G::Snap(h, m_grid);
    }
    // A band never gets shorter than its objects: they must stay inside it.
    double lowest = 0;
    for (const TReportItem &o : m_tpl.Bands().at(band).Objects()) {
        lowest = std::max(lowest, G::Rect(o).bottom());
    }
    // The objects' lower limit is applied after snapping and beats the grid: with the lowest
    // object ending at 12.4, a drag to 10 gives 12.4.
    h = G::RoundMm(std::max({h, lowest, 0.0}));
    // The property is left untouched when the height is the same, so a drag that ends where it
    // began keeps the template equal to the snapshot and PushEdit adds no step.
    if (std::abs(h - m_tpl.Bands().at(band).Height()) > 1e-9) {
        m_tpl.Bands()[band].Item().SetProperty(QStringLiteral("height"), h);
    }
    emit TemplateChanged();
}

void TDesignDocument::CommitDrag(const QString &text)
{
    if (!m_dragging) {
        return;
    }
    // The drag is over before the edit is pushed, so whatever runs in response to the push already
    // sees IsDragging() as false.
    m_dragging = false;
    PushEdit(text, m_dragStart, m_dragSelection);
    // The snapshot must last until PushEdit has returned, as it is passed by reference; after that
    // it need not be kept.
    m_dragStart = TReportTemplate();
}

void TDesignDocument::CancelDrag()
{
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    // The snapshot goes straight back without touching the history. The selection is not rewound,
    // because the drag steps do not change it.
    m_tpl = m_dragStart;
    m_dragStart = TReportTemplate();
    emit TemplateChanged();
}

// ---- object edits

void TDesignDocument::MoveSelection(const QPointF &deltaMm)
{
    // Runs as a whole drag in one go, which gives it the same band limits and a single undo step.
    // With nothing selected DragMove returns early and CommitDrag finds nothing to record. A drag
    // still open is committed first by BeginDrag.
    BeginDrag();
    DragMove(deltaMm, false);
    CommitDrag(QStringLiteral("Перемещение"));
}

void TDesignDocument::ResizeSelection(const QPointF &deltaMm)
{
    const TReportTemplate before = m_tpl;
    for (const TObjectRef &r : m_selection) {
        TReportItem &o = ObjectRef(r);
        const QRectF old = G::Rect(o);
        const QSizeF band = BandSize(r.band);
        const double minSize = o.ItemKind() == TReportItem::Kind::Line ? 0.0 : std::min(m_grid, 1.0);
        // The old size always lies between the two limits, so std::clamp gets a valid range even
        // for an object that is too small or sticks out. At x = 150 and width 30 in a band 190
        // wide, adding 20 gives 40, not 50.
        const double w = std::clamp(old.width() + deltaMm.x(), std::min(minSize, old.width()),
                                    std::max(old.width(), band.width() - old.x()));
        const double h = std::clamp(old.height() + deltaMm.y(), std::min(minSize, old.height()),
                                    std::max(old.height(), band.height() - old.y()));
        G::SetRect(o, QRectF(old.topLeft(), QSizeF(w, h)));
    }
    PushEdit(QStringLiteral("Изменение размера"), before, m_selection);
}

void TDesignDocument::AlignSelection(Align how)
{
    if (m_selection.size() < 2) {
        return;
    }
    const TReportTemplate before = m_tpl;
    // The first selected object is the pattern and is not moved itself. Rectangles are relative to
    // their own band, so aligning tops across two bands equalises the distance from each band's
    // top, not the place on the sheet.
    const QRectF ref = G::Rect(*Object(m_selection.first()));
    for (const TObjectRef &r : m_selection.mid(1)) {
        TReportItem &o = ObjectRef(r);
        QRectF rect = G::Rect(o);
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
        // Fitting into the band comes last and may shift an object off the aligned position, for
        // instance in a band lower than the leader's.
        G::SetRect(o, G::KeepInside(rect, BandSize(r.band)));
    }
    PushEdit(QStringLiteral("Выравнивание"), before, m_selection);
}

void TDesignDocument::MakeSameSize(SameSize how)
{
    if (m_selection.size() < 2) {
        return;
    }
    const TReportTemplate before = m_tpl;
    const QRectF ref = G::Rect(*Object(m_selection.first()));
    for (const TObjectRef &r : m_selection.mid(1)) {
        TReportItem &o = ObjectRef(r);
        QRectF rect = G::Rect(o);
        // The two tests exclude the opposite case rather than name their own, so Both passes both
        // of them.
        if (how != SameSize::Height) {
            rect.setWidth(ref.width());
        }
        if (how != SameSize::Width) {
            rect.setHeight(ref.height());
        }
        G::SetRect(o, G::KeepInside(rect, BandSize(r.band)));
    }
    PushEdit(QStringLiteral("Выравнивание размеров"), before, m_selection);
}

void TDesignDocument::DeleteSelection()
{
    if (m_selection.isEmpty()) {
        return;
    }
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    QList<TObjectRef> doomed = m_selection;
    std::sort(doomed.begin(), doomed.end());
    // Removal goes from the highest index down. Taking out object 1 first would turn object 3 into
    // object 2, and the remaining references would hit the wrong objects.
    for (auto it = doomed.crbegin(); it != doomed.crend(); ++it) {
        m_tpl.Bands()[it->band].Objects().removeAt(it->index);
    }
    // Emptied before the push, so the state that redo returns to has no references to deleted
    // objects.
    m_selection.clear();
    PushEdit(QStringLiteral("Удаление"), before, selectionBefore);
}

QString TDesignDocument::CopySelection() const
{
    if (m_selection.isEmpty()) {
        return QString();
    }
    TReportTemplate clip;
    // The band is a mere carrier, because objects can be written only inside one. Paste takes the
    // objects out of whatever bands it finds and ignores the bands themselves.
    TBand &band = clip.AddBand(TBand::Type::Summary, 0);
    for (const TObjectRef &r : m_selection) {
        band.Objects().append(*Object(r));
    }
    return QString::fromUtf8(report::TTemplateWriter::ToXml(clip));
}

bool TDesignDocument::Paste(const QString &text, int band)
{
    if (band < 0 || band >= m_tpl.Bands().size()) {
        return false;
    }
    QList<TReportItem> objects;
    try {
        const TReportTemplate clip = report::TTemplateReader::Parse(text.toUtf8(), QStringLiteral("буфер обмена"));
        for (const TBand &b : clip.Bands()) {
            objects += b.Objects();
        }
    } catch (const EReportError &) {
        return false; // not our objects: nothing to paste
    }
    if (objects.isEmpty()) {
        return false;
    }
    // Pasted exactly over what was copied, the copies would hide behind their originals: they
    // go one grid step down and to the right instead.
    QList<QRectF> occupied;
    for (const TReportItem &o : m_tpl.Bands().at(band).Objects()) {
        occupied << G::Rect(o);
    }
    bool covers = false;
    // One object landing exactly on an existing one shifts the whole group, so the pasted objects
    // keep their distances to each other.
    for (const TReportItem &o : objects) {
        covers = covers || occupied.contains(G::Rect(o));
    }
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    m_selection.clear();
    for (TReportItem o : objects) {
        if (covers) {
            G::SetRect(o, G::Rect(o).translated(m_grid, m_grid));
        }
        m_tpl.Bands()[band].Objects().append(o);
        const TObjectRef ref{band, static_cast<int>(m_tpl.Bands().at(band).Objects().size()) - 1};
        // The object must be in the band before it can be fitted, since PlaceInside works through
        // a reference into the template. Near the border the fitting may take back part of the
        // shift.
        PlaceInside(ref);
        m_selection << ref;
    }
    m_currentBand = band;
    PushEdit(QStringLiteral("Вставка"), before, selectionBefore);
    return true;
}

TObjectRef TDesignDocument::AddObject(int band, const TReportItem &object)
{
    // A missing band or a kind that cannot stand in a band, such as a total, is turned down with a
    // default reference and no undo step.
    if (band < 0 || band >= m_tpl.Bands().size() || !TReportItem::IsObjectKind(object.ItemKind())) {
        return {};
    }
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    m_tpl.Bands()[band].Objects().append(object);
    const TObjectRef ref{band, static_cast<int>(m_tpl.Bands().at(band).Objects().size()) - 1};
    PlaceInside(ref);
    m_selection = {ref};
    m_currentBand = band;
    PushEdit(QStringLiteral("Добавление объекта"), before, selectionBefore);
    return ref;
}

TObjectRef TDesignDocument::AddField(int band, const QPointF &at, const QString &field)
{
    TReportItem text(TReportItem::Kind::Text);
    text.SetProperty(QStringLiteral("text"), QStringLiteral("[%1]").arg(field));
    // The text is 5 mm high, less in a lower band but never under 1: a band of 3 gives 3, a band
    // of 0.4 gives 1. A bad band index gets past this point and is refused by AddObject.
    const double height =
        band >= 0 && band < m_tpl.Bands().size() ? std::min(5.0, m_tpl.Bands().at(band).Height()) : 5.0;
    G::SetRect(text, QRectF(G::Snap(at.x(), m_grid), G::Snap(at.y(), m_grid), 30, std::max(height, 1.0)));
    return AddObject(band, text);
}

// ---- bands, totals, properties

int TDesignDocument::AddBand(TBand::Type type)
{
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    int added = -1;
    // Selection and current band are changed after this call, so an exception thrown out of it
    // leaves them alone too.
    TTemplateRules::Checked(m_tpl, [&] {
        const TBand band = TTemplateRules::NewBand(m_tpl, type, m_currentBand);
        m_tpl.Bands().append(band);
        // This is the position in the file's list, where new bands go to the end; where the band
        // shows on the sheet is up to TDesignLayout::PrintOrder.
        added = static_cast<int>(m_tpl.Bands().size()) - 1;
    });
    m_selection.clear();
    m_currentBand = added;
    m_hasExplicitTarget = false;
    PushEdit(QStringLiteral("Добавление полосы"), before, selectionBefore);
    return added;
}

void TDesignDocument::DeleteBand(int band)
{
    if (band < 0 || band >= m_tpl.Bands().size()) {
        return;
    }
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    TTemplateRules::Checked(m_tpl, [&] { m_tpl.Bands().removeAt(band); });
    // Removing a band shifts the index of each later one, so old references could point into the
    // wrong band.
    m_selection.clear();
    m_currentBand = -1;
    PushEdit(QStringLiteral("Удаление полосы"), before, selectionBefore);
}

bool TDesignDocument::CanMoveBand(int band, int direction) const
{
    if (band < 0 || band >= m_tpl.Bands().size() || direction == 0) {
        return false;
    }
    const TBand::Type type = m_tpl.Bands().at(band).BandType();
    // Bands of other types in between are stepped over; reaching either end of the list means
    // there is no neighbour to pass.
    for (int i = band + direction; i >= 0 && i < m_tpl.Bands().size(); i += direction) {
        if (m_tpl.Bands().at(i).BandType() == type) {
            return true;
        }
    }
    return false;
}

void TDesignDocument::MoveBand(int band, int direction)
{
    if (!CanMoveBand(band, direction)) {
        return;
    }
    const TBand::Type type = m_tpl.Bands().at(band).BandType();
    int other = band + direction;
    // The loop has no bounds check of its own and relies on CanMoveBand having found such a band.
    while (m_tpl.Bands().at(other).BandType() != type) {
        other += direction;
    }
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    // A swap keeps the bands in between at their indices. With types A, B, A, moving band 2
    // earlier swaps 0 and 2 and leaves B at 1.
    m_tpl.Bands().swapItemsAt(band, other);
    for (TObjectRef &r : m_selection) {
        // Selected objects in either swapped band follow it to its new index; other references
        // stay valid as they are.
        r.band = r.band == band ? other : (r.band == other ? band : r.band);
    }
    m_currentBand = other;
    PushEdit(QStringLiteral("Изменение порядка полос"), before, selectionBefore);
}

void TDesignDocument::SetBandHeight(int band, double heightMm)
{
    if (band < 0 || band >= m_tpl.Bands().size()) {
        return;
    }
    BeginDrag();
    // The wanted height is turned into a difference so that the drag code can apply its limit:
    // asking for 8 where the lowest object ends at 12 gives 12.
    DragBandHeight(band, heightMm - m_tpl.Bands().at(band).Height(), false);
    CommitDrag(QStringLiteral("Изменение высоты полосы"));
}

int TDesignDocument::AddTotal()
{
    const TReportTemplate before = m_tpl;
    const QList<TObjectRef> selectionBefore = m_selection;
    TReportItem total(TReportItem::Kind::Total);
    total.SetProperty(QStringLiteral("name"), TTemplateRules::FreeName(m_tpl, QStringLiteral("Итог")));
    total.SetProperty(QStringLiteral("function"), QStringLiteral("count"));
    m_tpl.Totals().append(total);
    const int index = static_cast<int>(m_tpl.Totals().size()) - 1;
    m_selection.clear();
    // Set before the push, so that listeners asking for EditTarget() get the new total. The
    // selection is emptied for the same reason, as it would come first.
    m_explicitTarget = {TEditTarget::Kind::Total, -1, index};
    m_hasExplicitTarget = true;
    PushEdit(QStringLiteral("Добавление итога"), before, selectionBefore);
    return index;
}

void TDesignDocument::DeleteTotal(int index)
{
    if (index < 0 || index >= m_tpl.Totals().size()) {
        return;
    }
    const TReportTemplate before = m_tpl;
    m_tpl.Totals().removeAt(index);
    // Later totals move down by one, so a remembered index could now mean a different total.
    m_hasExplicitTarget = false;
    PushEdit(QStringLiteral("Удаление итога"), before, m_selection);
}

void TDesignDocument::SetProperty(const TEditTarget &target, const QString &name, const QString &text)
{
    const report::TPropertyInfo *info = TTemplateProperties::Find(m_tpl, target, name);
    if (!info) {
        throw EReportError(QStringLiteral("Нет свойства «%1».").arg(name));
    }
    QList<TEditTarget> targets{target};
    // A target outside the selection is edited alone. One inside it stands for the whole
    // selection, minus the objects whose kind lacks the property.
    if (target.kind == TEditTarget::Kind::Object && m_selection.contains(TObjectRef{target.band, target.index})) {
        targets.clear();
        for (const TObjectRef &r : m_selection) {
            if (TReportItem::FindProperty(Object(r)->ItemKind(), name)) {
                targets << TEditTarget{TEditTarget::Kind::Object, r.band, r.index};
            }
        }
    }
    const TReportTemplate before = m_tpl;
    const double width = Layout().BandWidth();
    // The targets share one checked change, so a value refused for one object undoes it for the
    // others as well, and success makes a single undo step.
    TTemplateRules::Checked(m_tpl, [&] {
        for (const TEditTarget &t : targets) {
            TTemplateProperties::Apply(m_tpl, t, name, text);
            TTemplateRules::CheckFits(m_tpl, t, name, width);
        }
    });
    PushEdit(QStringLiteral("Изменение свойства «%1»").arg(info->caption), before, m_selection);
}

} // namespace formvane
