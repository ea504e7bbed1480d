/*
 * Draws the report sheet with its bands, objects, selection and rulers, and turns mouse, keyboard
 * and drop events into calls on the shared TDesignDocument. Edits go through the document; its
 * TemplateChanged signal makes the canvas take a new layout, update the renderer and repaint.
 * Positions are handled in sheet millimetres and converted to widget pixels at the current zoom. A
 * left press picks the mode, mouse moves act by that mode, and the release commits the drag that
 * was begun, unless Escape has cancelled it.
 */
#include "DesignCanvas.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <cmath>

namespace formvane {

namespace {

// Side of a handle in widget pixels, so handles keep their size on screen at any zoom. It also
// sets the grab tolerance and the repaint margin.
constexpr double HandlePx = 6;
const QColor selectionColor(0x1e, 0x6f, 0xd9);

// Pairs eight grip points, clockwise from the top left, with the edges each one moves; a corner
// combines two edge bits. The unit is the caller's: PaintSelection() passes pixels, HandleAt()
// millimetres.
QList<QPair<QPointF, int>> Handles(const QRectF &r)
{
    using D = TDesignDocument;
    const double cx = r.center().x(), cy = r.center().y();
    return {{r.topLeft(), D::LeftEdge | D::TopEdge},         {QPointF(cx, r.top()), D::TopEdge},
            {r.topRight(), D::RightEdge | D::TopEdge},       {QPointF(r.right(), cy), D::RightEdge},
            {r.bottomRight(), D::RightEdge | D::BottomEdge}, {QPointF(cx, r.bottom()), D::BottomEdge},
            {r.bottomLeft(), D::LeftEdge | D::BottomEdge},   {QPointF(r.left(), cy), D::LeftEdge}};
}

} // namespace

TDesignCanvas::TDesignCanvas(TDesignDocument &document, QWidget *parent)
    : QWidget(parent), m_doc(document), m_layout(document.Templ())
{
    setAccessibleName(QStringLiteral("Страница отчёта"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves with no button down would not arrive, and neither the cursor nor
    // PointerMoved would follow the pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Qt no longer clears the background, so paintEvent() must fill the visible area itself before
    // drawing anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_doc, &TDesignDocument::TemplateChanged, this, &TDesignCanvas::TemplateChanged);
    connect(&m_doc, &TDesignDocument::SelectionChanged, this, qOverload<>(&QWidget::update));
    // No signal has arrived yet, so this first call loads the renderer and gives the widget its
    // size.
    TemplateChanged();
}

void TDesignCanvas::TemplateChanged()
{
    const TDesignLayout before = m_layout;
    // The old heights have to be read before Update() brings the renderer to the new template;
    // they are needed below to clear what a band used to cover.
    QList<double> drawnBefore;
    for (const TDesignLayout::Strip &s : before.Strips()) {
        drawnBefore << m_renderer.DrawnHeight(s.band);
    }
    m_layout = m_doc.Layout();
    const QList<int> changed = m_renderer.Update(m_doc.Templ(), m_layout);
    const QSize wanted = sizeHint();
    if (size() != wanted) {
        resize(wanted);
    }

    // While the bands keep their places (a drag inside a band), only the changed bands are
    // painted again: a drag step then costs one band, not the whole window.
    bool samePlaces = before.SheetSize() == m_layout.SheetSize() && before.Left() == m_layout.Left()
                      && before.Strips().size() == m_layout.Strips().size();
    // Bands are compared by exact position and height, so even a tiny shift falls back to
    // repainting the whole widget.
    for (int i = 0; samePlaces && i < m_layout.Strips().size(); ++i) {
        const TDesignLayout::Strip &a = before.Strips().at(i), &b = m_layout.Strips().at(i);
        samePlaces = a.band == b.band && a.top == b.top && a.height == b.height;
    }
    if (!samePlaces) {
        update();
        return;
    }
    for (int band : changed) {
        const TDesignLayout::Strip *s = m_layout.StripOf(band);
        // StripOf() must point into the strip list for this subtraction to give an index. The old
        // list has the same band at that index, as the loop above has checked, so drawnBefore can
        // be read with it.
        const int index = static_cast<int>(s - m_layout.Strips().data());
        // The taller of the two drawings counts: if a band's content shrank from 30 mm to 20 mm,
        // the last 10 mm must still be repainted to remove the old picture.
        const double bottom = s->top + std::max(m_renderer.DrawnHeight(band), drawnBefore.value(index));
        const QRectF area(ToWidget(QPointF(0, s->captionTop)), ToWidget(QPointF(m_layout.SheetSize().width(), bottom)));
        // Selection handles stick out past the object's frame by half their size, so the area is
        // widened to take them in.
        const int margin = static_cast<int>(HandlePx);
        update(area.toAlignedRect().adjusted(-margin, -margin, margin, margin).intersected(rect()));
    }
}

double TDesignCanvas::PixelsPerMm() const
{
    // There are 25.4 mm to an inch: at 96 dpi and zoom 1 a millimetre is about 3.78 pixels.
    return m_zoom * logicalDpiX() / 25.4;
}

void TDesignCanvas::SetZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    resize(sizeHint());
    update();
}

double TDesignCanvas::FitWidthZoom(int width) const
{
    // Solves sizeHint() for the zoom: a sheet 210 mm wide takes about 794 pixels at 96 dpi and
    // zoom 1, so 397 available pixels give about 0.5. The floor of 0.1 also catches a width
    // smaller than the ruler and padding, where the result would be negative.
    const double available = width - RulerPx - 2 * PadPx;
    return std::max(0.1, available / (m_layout.SheetSize().width() * logicalDpiX() / 25.4));
}

QSize TDesignCanvas::sizeHint() const
{
    const QSizeF s = m_layout.SheetSize() * PixelsPerMm();
    // The ruler takes space on one side and the padding on both; rounding up keeps the last part
    // of a pixel of the sheet.
    return QSize(RulerPx + 2 * PadPx + qCeil(s.width()), RulerPx + 2 * PadPx + qCeil(s.height()));
}

QPointF TDesignCanvas::ToSheet(const QPointF &pos) const
{
    // The sheet's corner lies past the ruler and one padding. ToWidget() is the exact reverse, and
    // the two must change together.
    return (pos - QPointF(RulerPx + PadPx, RulerPx + PadPx)) / PixelsPerMm();
}

QPointF TDesignCanvas::ToWidget(const QPointF &mm) const
{
    return mm * PixelsPerMm() + QPointF(RulerPx + PadPx, RulerPx + PadPx);
}

QRect TDesignCanvas::VisibleArea() const
{
    // In a scrolled view this is the part on screen, which is what keeps the rulers at the view's
    // edge. With nothing visible the whole widget is used.
    const QRect r = visibleRegion().boundingRect();
    return r.isEmpty() ? rect() : r;
}

// ---- painting

void TDesignCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect visible = VisibleArea();
    // QRect's bottomRight() is the last pixel inside, so one is added to reach the true edge. The
    // result is in millimetres, to be compared with the strips.
    const QRectF exposed(ToSheet(event->rect().topLeft()), ToSheet(event->rect().bottomRight() + QPoint(1, 1)));
    p.fillRect(visible, QColor(0x9a, 0xa0, 0xa6));
    const double k = PixelsPerMm();
    const QRectF sheet(ToWidget(QPointF(0, 0)), m_layout.SheetSize() * k);
    p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(sheet, Qt::white);

    // Where one sheet of paper ends when the bands need more than a page.
    if (m_layout.SheetSize().height() > m_layout.PaperSize().height()) {
        p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 1, Qt::DashLine));
        const double y = ToWidget(QPointF(0, m_layout.PaperSize().height())).y();
        p.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
    }
    p.setPen(QPen(QColor(0xb0, 0xb8, 0xc0), 1, Qt::DotLine));
    p.drawRect(QRectF(ToWidget(m_layout.PrintableRect().topLeft()), m_layout.PrintableRect().size() * k));

    QFont captionFont = font();
    // The text takes 55% of the caption's height within 9 to 13 pixels: a caption 20 pixels high
    // gets 11, and one of 40 pixels stops at 13.
    captionFont.setPixelSize(std::clamp(qRound(TDesignLayout::CaptionMm * k * 0.55), 9, 13));
    p.setFont(captionFont);
    for (const TDesignLayout::Strip &s : m_layout.Strips()) {
        if (s.Bottom() < exposed.top() || s.captionTop > exposed.bottom()) {
            continue;
        }
        const QRectF caption(ToWidget(QPointF(m_layout.Left(), s.captionTop)),
                             QSizeF(m_layout.BandWidth() * k, TDesignLayout::CaptionMm * k));
        const bool current = s.band == m_doc.CurrentBand();
        p.fillRect(caption, current ? QColor(0xc9, 0xdc, 0xf5) : QColor(0xe6, 0xea, 0xef));
        p.setPen(QColor(0x40, 0x48, 0x50));
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   TDesignLayout::BandCaption(m_doc.Templ().Bands().at(s.band)));
        const QRectF area(ToWidget(QPointF(m_layout.Left(), s.top)), QSizeF(m_layout.BandWidth() * k, s.height * k));
        p.setPen(QPen(QColor(0x90, 0x98, 0xa0), 1));
        p.drawLine(area.bottomLeft(), area.bottomRight());
    }

    p.save();
    // The renderer draws from the sheet's corner; restoring the painter afterwards puts the
    // outlines and selection back in widget coordinates.
    p.translate(ToWidget(QPointF(0, 0)));
    m_renderer.Paint(p, k, exposed);
    p.restore();

    // Outline every object faintly, so that an empty text or a frameless box can be found.
    p.setPen(QPen(QColor(0xa0, 0xa8, 0xb8), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    for (const TDesignLayout::Strip &s : m_layout.Strips()) {
        for (int i = 0; i < m_doc.Templ().Bands().at(s.band).Objects().size() && s.Bottom() >= exposed.top()
                        && s.top <= exposed.bottom();
             ++i) {
            const QRectF r = m_layout.ObjectRect(m_doc.Templ(), {s.band, i});
            p.drawRect(QRectF(ToWidget(r.topLeft()), r.size() * k));
        }
    }
    PaintSelection(p);
    if (m_mode == Mode::Rubber) {
        p.setPen(QPen(selectionColor, 1, Qt::DashLine));
        p.setBrush(QColor(selectionColor.red(), selectionColor.green(), selectionColor.blue(), 30));
        p.drawRect(QRectF(ToWidget(m_rubber.topLeft()), m_rubber.size() * k));
    }
    // Rulers come last because they lie over whatever part of the sheet is scrolled beneath them.
    PaintRulers(p, visible);
}

void TDesignCanvas::PaintSelection(QPainter &p)
{
    const double k = PixelsPerMm();
    for (const TObjectRef &ref : m_doc.Selection()) {
        const QRectF r = m_layout.ObjectRect(m_doc.Templ(), ref);
        // Converted to pixels first, so the handles drawn around it do not grow with the zoom.
        const QRectF w(ToWidget(r.topLeft()), r.size() * k);
        p.setPen(QPen(selectionColor, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(w);
        p.setBrush(Qt::white);
        for (const auto &h : Handles(w)) {
            p.drawRect(QRectF(h.first - QPointF(HandlePx / 2, HandlePx / 2), QSizeF(HandlePx, HandlePx)));
        }
    }
}

void TDesignCanvas::PaintRulers(QPainter &p, const QRect &visible)
{
    const double k = PixelsPerMm();
    const QRect top(visible.left(), visible.top(), visible.width(), RulerPx);
    const QRect left(visible.left(), visible.top(), RulerPx, visible.height());
    p.fillRect(top, QColor(0xf3, 0xf4, 0xf6));
    p.fillRect(left, QColor(0xf3, 0xf4, 0xf6));
    p.setPen(QColor(0x70, 0x78, 0x80));
    p.drawLine(top.bottomLeft(), top.bottomRight());
    p.drawLine(left.topRight(), left.bottomRight());
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const QSizeF sheet = m_layout.SheetSize();
    // Ticks every millimetre when they are far enough apart, else every 5 or 10.
    const int step = k >= 4 ? 1 : (k >= 1.5 ? 5 : 10);
    for (int mm = 0; mm <= sheet.width(); mm += step) {
        const double x = ToWidget(QPointF(mm, 0)).x();
        // Ticks outside the visible part, or under the corner square, are skipped; mm still counts
        // from the sheet's edge, so the numbers stay right while scrolling.
        if (x < top.left() + RulerPx || x > top.right()) {
            continue;
        }
        // Tick length shows the rank: 10 pixels at 20 mm, 6 at 15 mm, 3 at 13 mm.
        const int len = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
        p.drawLine(QPointF(x, top.bottom() - len), QPointF(x, top.bottom()));
        // Numbers stand 10 mm apart, or 50 mm when a millimetre is under 1.5 pixels and they would
        // run together.
        if (mm % (k >= 1.5 ? 10 : 50) == 0) {
            p.drawText(QPointF(x + 2, top.top() + 10), QString::number(mm));
        }
    }
    for (int mm = 0; mm <= sheet.height(); mm += step) {
        const double y = ToWidget(QPointF(0, mm)).y();
        if (y < left.top() + RulerPx || y > left.bottom()) {
            continue;
        }
        const int len = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
        p.drawLine(QPointF(left.right() - len, y), QPointF(left.right(), y));
        if (mm % (k >= 1.5 ? 10 : 50) == 0) {
            p.drawText(QPointF(left.left() + 1, y + 10), QString::number(mm));
        }
    }
    // Covers the corner where both rulers meet, so neither one's marks show there.
    p.fillRect(QRect(visible.topLeft(), QSize(RulerPx, RulerPx)), QColor(0xe6, 0xe8, 0xeb));
}

// ---- mouse

int TDesignCanvas::HandleAt(const QPointF &sheet, TObjectRef &ref) const
{
    // Half a handle plus one pixel, turned into millimetres: 4 pixels, or 1 mm at 4 pixels per
    // millimetre. The first match in selection order wins, and ref is written only on a match; 0
    // means no handle.
    const double tol = (HandlePx / 2 + 1) / PixelsPerMm();
    for (const TObjectRef &r : m_doc.Selection()) {
        for (const auto &h : Handles(m_layout.ObjectRect(m_doc.Templ(), r))) {
            if (std::abs(sheet.x() - h.first.x()) <= tol && std::abs(sheet.y() - h.first.y()) <= tol) {
                ref = r;
                return h.second;
            }
        }
    }
    return 0;
}

void TDesignCanvas::UpdateCursor(const QPointF &sheet)
{
    TObjectRef ref;
    // Tests handles, then band edges, then objects, the same order as mousePressEvent(), so the
    // cursor announces what a press would start.
    const int edges = HandleAt(sheet, ref);
    using D = TDesignDocument;
    if (edges == (D::LeftEdge | D::TopEdge) || edges == (D::RightEdge | D::BottomEdge)) {
        setCursor(Qt::SizeFDiagCursor);
    } else if (edges == (D::RightEdge | D::TopEdge) || edges == (D::LeftEdge | D::BottomEdge)) {
        setCursor(Qt::SizeBDiagCursor);
    } else if (edges == D::LeftEdge || edges == D::RightEdge) {
        setCursor(Qt::SizeHorCursor);
    } else if (edges || m_layout.BandEdgeAt(sheet, 3 / PixelsPerMm()) >= 0) {
        // The handles left at this point are the top or bottom edge alone, which share the
        // vertical cursor with band edges.
        setCursor(Qt::SizeVerCursor);
    } else if (m_layout.ObjectAt(m_doc.Templ(), sheet, 0).IsValid()) {
        setCursor(Qt::SizeAllCursor);
    } else {
        unsetCursor();
    }
}

void TDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    setFocus();
    const QPointF at = ToSheet(event->position());
    // The start is kept twice: in millimetres for drag distances, and in pixels for telling a
    // click from a drag.
    m_pressSheet = at;
    m_pressPos = event->position().toPoint();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const double tol = 3 / PixelsPerMm();

    TObjectRef ref;
    // The order of these tests decides what a press means. Handles come first because they lie on
    // and around the object's frame, where the object or a band edge would otherwise take the
    // press. With Shift held, handles and band edges are passed over so that the press can extend
    // the selection.
    if (const int edges = HandleAt(at, ref); edges && !shift) {
        m_mode = Mode::Resize;
        m_resizeRef = ref;
        m_resizeEdges = edges;
        m_doc.BeginDrag();
        return;
    }
    if (const int band = m_layout.BandEdgeAt(at, tol); band >= 0 && !shift) {
        m_mode = Mode::BandHeight;
        m_band = band;
        m_doc.SetEditTarget({TEditTarget::Kind::Band, band, -1});
        m_doc.BeginDrag();
        return;
    }
    if (const TObjectRef hit = m_layout.ObjectAt(m_doc.Templ(), at, tol); hit.IsValid()) {
        if (shift) {
            m_doc.ToggleSelected(hit);
            m_mode = Mode::None;
            return;
        }
        // Pressing an object that is already selected keeps the whole selection, so several
        // objects can be dragged together.
        if (!m_doc.IsSelected(hit)) {
            m_doc.Select({hit});
        }
        m_mode = Mode::Press; // becomes a move once the mouse has really moved
        return;
    }
    const int band = m_layout.BandAt(at);
    const TDesignLayout::Strip *strip = m_layout.StripOf(band);
    // A band's caption lies above its strip's top: with captionTop 40 and top 45, a press at 42
    // picks the band and starts no rubber rectangle.
    if (strip && at.y() < strip->top) {
        m_doc.SetEditTarget({TEditTarget::Kind::Band, band, -1});
        m_mode = Mode::None;
        return;
    }
    // With Shift the objects selected so far are kept as a base, and the release adds the ones
    // caught to them.
    m_rubberBase = shift ? m_doc.Selection() : QList<TObjectRef>();
    if (!shift) {
        if (band >= 0) {
            m_doc.SetEditTarget({TEditTarget::Kind::Band, band, -1});
        } else {
            m_doc.SetEditTarget({TEditTarget::Kind::Page, -1, -1});
        }
    }
    m_mode = Mode::Rubber;
    m_rubber = QRectF(at, at);
    update();
}

void TDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = ToSheet(event->position());
    emit PointerMoved(at);
    // Measured from the press, not from the previous move: moves to 2 mm and then 5 mm pass 2 and
    // 5, not 2 and 3.
    const QPointF delta = at - m_pressSheet;
    const bool snap = !(event->modifiers() & Qt::AltModifier);
    switch (m_mode) {
    case Mode::None:
        UpdateCursor(at);
        return;
    case Mode::Press:
        // Until the pointer has gone Qt's drag distance the press stays a click, so a shaky hand
        // neither begins a drag nor shifts the object.
        if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        m_mode = Mode::Move;
        m_doc.BeginDrag();
        [[fallthrough]];
    case Mode::Move:
        m_doc.DragMove(delta, snap);
        return;
    case Mode::Resize:
        m_doc.DragResize(m_resizeRef, m_resizeEdges, delta, snap);
        return;
    case Mode::BandHeight:
        m_doc.DragBandHeight(m_band, delta.y(), snap);
        return;
    case Mode::Rubber:
        // Dragging up or left would give negative sizes; from (50, 50) to (20, 30) this makes a
        // rectangle at (20, 30), 30 wide and 20 high.
        m_rubber = QRectF(m_pressSheet, at).normalized();
        update();
        return;
    }
}

void TDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The mode is cleared before the commit, and the switch works on the copy. After Escape the
    // mode is already None, so letting go of the button commits nothing.
    const Mode mode = m_mode;
    m_mode = Mode::None;
    switch (mode) {
    case Mode::Move:
        m_doc.CommitDrag(QStringLiteral("Перемещение"));
        break;
    case Mode::Resize:
        m_doc.CommitDrag(QStringLiteral("Изменение размера"));
        break;
    case Mode::BandHeight:
        m_doc.CommitDrag(QStringLiteral("Изменение высоты полосы"));
        break;
    case Mode::Rubber: {
        QList<TObjectRef> picked = m_rubberBase;
        // After a plain click the rectangle is still a point, and no objects are looked up.
        if (m_rubber.width() > 0 || m_rubber.height() > 0) {
            for (const TObjectRef &r : m_layout.ObjectsIn(m_doc.Templ(), m_rubber)) {
                if (!picked.contains(r)) {
                    picked << r;
                }
            }
        }
        // When nothing is caught, the band or page made the edit target by the press stays so.
        if (!picked.isEmpty()) {
            m_doc.Select(picked);
        }
        update();
        break;
    }
    default:
        break;
    }
}

void TDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Resetting the mode along with the drag matters: the button may still be down, and
        // further moves would otherwise go on calling the drag methods.
        if (m_doc.IsDragging()) {
            m_doc.CancelDrag();
            m_mode = Mode::None;
        } else {
            m_doc.Select({});
        }
        return;
    }
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = QPointF(-1, 0);
        break;
    case Qt::Key_Right:
        step = QPointF(1, 0);
        break;
    case Qt::Key_Up:
        step = QPointF(0, -1);
        break;
    case Qt::Key_Down:
        step = QPointF(0, 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_doc.Selection().isEmpty() || m_doc.IsDragging()) {
        event->ignore(); // nothing to move: the view scrolls instead
        return;
    }
    // The grid's step; with Ctrl a tenth of a millimetre for fine placing.
    const double size = event->modifiers() & Qt::ControlModifier ? 0.1 : m_doc.Grid();
    // Both branches take the same offset: Ctrl+Right gives (0.1, 0), and Up without Ctrl gives
    // minus one grid step in y. Shift applies it to the size instead of the position.
    if (event->modifiers() & Qt::ShiftModifier) {
        m_doc.ResizeSelection(step * size);
    } else {
        m_doc.MoveSelection(step * size);
    }
}

void TDesignCanvas::wheelEvent(QWheelEvent *event)
{
    // An ignored event goes on to the parent, so a plain or purely sideways wheel can still scroll
    // the view.
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    // Only the direction is sent, one step per event however large the delta; the receiver decides
    // on the new zoom.
    emit ZoomStep(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

// ---- fields dropped from the list

void TDesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Entry is judged by the data format alone; the position is checked on each move that follows.
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMime))) {
        event->acceptProposedAction();
    }
}

void TDesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMime))
        && m_layout.BandAt(ToSheet(event->position())) >= 0) {
        event->acceptProposedAction();
    } else {
        // Away from the bands there is nothing to hold a field, so the drop is refused there.
        event->ignore();
    }
}

void TDesignCanvas::dropEvent(QDropEvent *event)
{
    const QPointF at = ToSheet(event->position());
    const int band = m_layout.BandAt(at);
    if (band < 0) {
        return;
    }
    const QString name = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(FieldMime)));
    QPointF inBand = m_layout.ToBand(band, at);
    // BandAt() counts the caption as part of the band, so a drop there has a negative y; 3 mm
    // above the band's top becomes 0, and the field lands at the top.
    inBand.setY(std::max(0.0, inBand.y()));
    m_doc.AddField(band, inBand, name);
    event->acceptProposedAction();
    // Focus moves here from the list so that the arrow keys reach the canvas right after the drop.
    setFocus();
}

} // namespace formvane
