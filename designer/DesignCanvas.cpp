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

constexpr double HandlePx = 6;
const QColor selectionColor(0x1e, 0x6f, 0xd9);

QList<QPair<QPointF, int>> handles(const QRectF &r)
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
    : QWidget(parent), m_doc(document), m_layout(document.templ())
{
    setAccessibleName(QStringLiteral("Страница отчёта"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_doc, &TDesignDocument::templateChanged, this, &TDesignCanvas::templateChanged);
    connect(&m_doc, &TDesignDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    templateChanged();
}

void TDesignCanvas::templateChanged()
{
    const TDesignLayout before = m_layout;
    QList<double> drawnBefore;
    for (const TDesignLayout::Strip &s : before.strips())
        drawnBefore << m_renderer.drawnHeight(s.band);
    m_layout = m_doc.layout();
    const QList<int> changed = m_renderer.update(m_doc.templ(), m_layout);
    const QSize wanted = sizeHint();
    if (size() != wanted)
        resize(wanted);

    // While the bands keep their places (a drag inside a band), only the changed bands are
    // painted again: a drag step then costs one band, not the whole window.
    bool samePlaces = before.sheetSize() == m_layout.sheetSize() && before.left() == m_layout.left()
                      && before.strips().size() == m_layout.strips().size();
    for (int i = 0; samePlaces && i < m_layout.strips().size(); ++i) {
        const TDesignLayout::Strip &a = before.strips().at(i), &b = m_layout.strips().at(i);
        samePlaces = a.band == b.band && a.top == b.top && a.height == b.height;
    }
    if (!samePlaces) {
        update();
        return;
    }
    for (int band : changed) {
        const TDesignLayout::Strip *s = m_layout.stripOf(band);
        const int index = static_cast<int>(s - m_layout.strips().data());
        const double bottom = s->top + std::max(m_renderer.drawnHeight(band), drawnBefore.value(index));
        const QRectF area(toWidget(QPointF(0, s->captionTop)), toWidget(QPointF(m_layout.sheetSize().width(), bottom)));
        const int margin = static_cast<int>(HandlePx);
        update(area.toAlignedRect().adjusted(-margin, -margin, margin, margin).intersected(rect()));
    }
}

double TDesignCanvas::pixelsPerMm() const
{
    return m_zoom * logicalDpiX() / 25.4;
}

void TDesignCanvas::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    resize(sizeHint());
    update();
}

double TDesignCanvas::fitWidthZoom(int width) const
{
    const double available = width - RulerPx - 2 * PadPx;
    return std::max(0.1, available / (m_layout.sheetSize().width() * logicalDpiX() / 25.4));
}

QSize TDesignCanvas::sizeHint() const
{
    const QSizeF s = m_layout.sheetSize() * pixelsPerMm();
    return QSize(RulerPx + 2 * PadPx + qCeil(s.width()), RulerPx + 2 * PadPx + qCeil(s.height()));
}

QPointF TDesignCanvas::toSheet(const QPointF &pos) const
{
    return (pos - QPointF(RulerPx + PadPx, RulerPx + PadPx)) / pixelsPerMm();
}

QPointF TDesignCanvas::toWidget(const QPointF &mm) const
{
    return mm * pixelsPerMm() + QPointF(RulerPx + PadPx, RulerPx + PadPx);
}

QRect TDesignCanvas::visibleArea() const
{
    const QRect r = visibleRegion().boundingRect();
    return r.isEmpty() ? rect() : r;
}

// ---- painting

void TDesignCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect visible = visibleArea();
    const QRectF exposed(toSheet(event->rect().topLeft()), toSheet(event->rect().bottomRight() + QPoint(1, 1)));
    p.fillRect(visible, QColor(0x9a, 0xa0, 0xa6));
    const double k = pixelsPerMm();
    const QRectF sheet(toWidget(QPointF(0, 0)), m_layout.sheetSize() * k);
    p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(sheet, Qt::white);

    // Where one sheet of paper ends when the bands need more than a page.
    if (m_layout.sheetSize().height() > m_layout.paperSize().height()) {
        p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 1, Qt::DashLine));
        const double y = toWidget(QPointF(0, m_layout.paperSize().height())).y();
        p.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
    }
    p.setPen(QPen(QColor(0xb0, 0xb8, 0xc0), 1, Qt::DotLine));
    p.drawRect(QRectF(toWidget(m_layout.printableRect().topLeft()), m_layout.printableRect().size() * k));

    QFont captionFont = font();
    captionFont.setPixelSize(std::clamp(qRound(TDesignLayout::CaptionMm * k * 0.55), 9, 13));
    p.setFont(captionFont);
    for (const TDesignLayout::Strip &s : m_layout.strips()) {
        if (s.bottom() < exposed.top() || s.captionTop > exposed.bottom())
            continue;
        const QRectF caption(toWidget(QPointF(m_layout.left(), s.captionTop)),
                             QSizeF(m_layout.bandWidth() * k, TDesignLayout::CaptionMm * k));
        const bool current = s.band == m_doc.currentBand();
        p.fillRect(caption, current ? QColor(0xc9, 0xdc, 0xf5) : QColor(0xe6, 0xea, 0xef));
        p.setPen(QColor(0x40, 0x48, 0x50));
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   TDesignLayout::bandCaption(m_doc.templ().bands().at(s.band)));
        const QRectF area(toWidget(QPointF(m_layout.left(), s.top)), QSizeF(m_layout.bandWidth() * k, s.height * k));
        p.setPen(QPen(QColor(0x90, 0x98, 0xa0), 1));
        p.drawLine(area.bottomLeft(), area.bottomRight());
    }

    p.save();
    p.translate(toWidget(QPointF(0, 0)));
    m_renderer.paint(p, k, exposed);
    p.restore();

    // Outline every object faintly, so that an empty text or a frameless box can be found.
    p.setPen(QPen(QColor(0xa0, 0xa8, 0xb8), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    for (const TDesignLayout::Strip &s : m_layout.strips())
        for (int i = 0; i < m_doc.templ().bands().at(s.band).objects().size() && s.bottom() >= exposed.top()
                        && s.top <= exposed.bottom();
             ++i) {
            const QRectF r = m_layout.objectRect(m_doc.templ(), {s.band, i});
            p.drawRect(QRectF(toWidget(r.topLeft()), r.size() * k));
        }
    paintSelection(p);
    if (m_mode == Mode::Rubber) {
        p.setPen(QPen(selectionColor, 1, Qt::DashLine));
        p.setBrush(QColor(selectionColor.red(), selectionColor.green(), selectionColor.blue(), 30));
        p.drawRect(QRectF(toWidget(m_rubber.topLeft()), m_rubber.size() * k));
    }
    paintRulers(p, visible);
}

void TDesignCanvas::paintSelection(QPainter &p)
{
    const double k = pixelsPerMm();
    for (const TObjectRef &ref : m_doc.selection()) {
        const QRectF r = m_layout.objectRect(m_doc.templ(), ref);
        const QRectF w(toWidget(r.topLeft()), r.size() * k);
        p.setPen(QPen(selectionColor, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(w);
        p.setBrush(Qt::white);
        for (const auto &h : handles(w))
            p.drawRect(QRectF(h.first - QPointF(HandlePx / 2, HandlePx / 2), QSizeF(HandlePx, HandlePx)));
    }
}

void TDesignCanvas::paintRulers(QPainter &p, const QRect &visible)
{
    const double k = pixelsPerMm();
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
    const QSizeF sheet = m_layout.sheetSize();
    // Ticks every millimetre when they are far enough apart, else every 5 or 10.
    const int step = k >= 4 ? 1 : (k >= 1.5 ? 5 : 10);
    for (int mm = 0; mm <= sheet.width(); mm += step) {
        const double x = toWidget(QPointF(mm, 0)).x();
        if (x < top.left() + RulerPx || x > top.right())
            continue;
        const int len = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
        p.drawLine(QPointF(x, top.bottom() - len), QPointF(x, top.bottom()));
        if (mm % (k >= 1.5 ? 10 : 50) == 0)
            p.drawText(QPointF(x + 2, top.top() + 10), QString::number(mm));
    }
    for (int mm = 0; mm <= sheet.height(); mm += step) {
        const double y = toWidget(QPointF(0, mm)).y();
        if (y < left.top() + RulerPx || y > left.bottom())
            continue;
        const int len = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : 3);
        p.drawLine(QPointF(left.right() - len, y), QPointF(left.right(), y));
        if (mm % (k >= 1.5 ? 10 : 50) == 0)
            p.drawText(QPointF(left.left() + 1, y + 10), QString::number(mm));
    }
    p.fillRect(QRect(visible.topLeft(), QSize(RulerPx, RulerPx)), QColor(0xe6, 0xe8, 0xeb));
}

// ---- mouse

int TDesignCanvas::handleAt(const QPointF &sheet, TObjectRef &ref) const
{
    const double tol = (HandlePx / 2 + 1) / pixelsPerMm();
    for (const TObjectRef &r : m_doc.selection())
        for (const auto &h : handles(m_layout.objectRect(m_doc.templ(), r)))
            if (std::abs(sheet.x() - h.first.x()) <= tol && std::abs(sheet.y() - h.first.y()) <= tol) {
                ref = r;
                return h.second;
            }
    return 0;
}

void TDesignCanvas::updateCursor(const QPointF &sheet)
{
    TObjectRef ref;
    const int edges = handleAt(sheet, ref);
    using D = TDesignDocument;
    if (edges == (D::LeftEdge | D::TopEdge) || edges == (D::RightEdge | D::BottomEdge))
        setCursor(Qt::SizeFDiagCursor);
    else if (edges == (D::RightEdge | D::TopEdge) || edges == (D::LeftEdge | D::BottomEdge))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges == D::LeftEdge || edges == D::RightEdge)
        setCursor(Qt::SizeHorCursor);
    else if (edges || m_layout.bandEdgeAt(sheet, 3 / pixelsPerMm()) >= 0)
        setCursor(Qt::SizeVerCursor);
    else if (m_layout.objectAt(m_doc.templ(), sheet, 0).isValid())
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void TDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus();
    const QPointF at = toSheet(event->position());
    m_pressSheet = at;
    m_pressPos = event->position().toPoint();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const double tol = 3 / pixelsPerMm();

    TObjectRef ref;
    if (const int edges = handleAt(at, ref); edges && !shift) {
        m_mode = Mode::Resize;
        m_resizeRef = ref;
        m_resizeEdges = edges;
        m_doc.beginDrag();
        return;
    }
    if (const int band = m_layout.bandEdgeAt(at, tol); band >= 0 && !shift) {
        m_mode = Mode::BandHeight;
        m_band = band;
        m_doc.setEditTarget({TEditTarget::Kind::Band, band, -1});
        m_doc.beginDrag();
        return;
    }
    if (const TObjectRef hit = m_layout.objectAt(m_doc.templ(), at, tol); hit.isValid()) {
        if (shift) {
            m_doc.toggleSelected(hit);
            m_mode = Mode::None;
            return;
        }
        if (!m_doc.isSelected(hit))
            m_doc.select({hit});
        m_mode = Mode::Press; // becomes a move once the mouse has really moved
        return;
    }
    const int band = m_layout.bandAt(at);
    const TDesignLayout::Strip *strip = m_layout.stripOf(band);
    if (strip && at.y() < strip->top) {
        m_doc.setEditTarget({TEditTarget::Kind::Band, band, -1});
        m_mode = Mode::None;
        return;
    }
    m_rubberBase = shift ? m_doc.selection() : QList<TObjectRef>();
    if (!shift) {
        if (band >= 0)
            m_doc.setEditTarget({TEditTarget::Kind::Band, band, -1});
        else
            m_doc.setEditTarget({TEditTarget::Kind::Page, -1, -1});
    }
    m_mode = Mode::Rubber;
    m_rubber = QRectF(at, at);
    update();
}

void TDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = toSheet(event->position());
    emit pointerMoved(at);
    const QPointF delta = at - m_pressSheet;
    const bool snap = !(event->modifiers() & Qt::AltModifier);
    switch (m_mode) {
    case Mode::None:
        updateCursor(at);
        return;
    case Mode::Press:
        if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_mode = Mode::Move;
        m_doc.beginDrag();
        [[fallthrough]];
    case Mode::Move:
        m_doc.dragMove(delta, snap);
        return;
    case Mode::Resize:
        m_doc.dragResize(m_resizeRef, m_resizeEdges, delta, snap);
        return;
    case Mode::BandHeight:
        m_doc.dragBandHeight(m_band, delta.y(), snap);
        return;
    case Mode::Rubber:
        m_rubber = QRectF(m_pressSheet, at).normalized();
        update();
        return;
    }
}

void TDesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Mode mode = m_mode;
    m_mode = Mode::None;
    switch (mode) {
    case Mode::Move:
        m_doc.commitDrag(QStringLiteral("Перемещение"));
        break;
    case Mode::Resize:
        m_doc.commitDrag(QStringLiteral("Изменение размера"));
        break;
    case Mode::BandHeight:
        m_doc.commitDrag(QStringLiteral("Изменение высоты полосы"));
        break;
    case Mode::Rubber: {
        QList<TObjectRef> picked = m_rubberBase;
        if (m_rubber.width() > 0 || m_rubber.height() > 0)
            for (const TObjectRef &r : m_layout.objectsIn(m_doc.templ(), m_rubber))
                if (!picked.contains(r))
                    picked << r;
        if (!picked.isEmpty())
            m_doc.select(picked);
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
        if (m_doc.isDragging()) {
            m_doc.cancelDrag();
            m_mode = Mode::None;
        } else {
            m_doc.select({});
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
    if (m_doc.selection().isEmpty() || m_doc.isDragging()) {
        event->ignore(); // nothing to move: the view scrolls instead
        return;
    }
    // The grid's step; with Ctrl a tenth of a millimetre for fine placing.
    const double size = event->modifiers() & Qt::ControlModifier ? 0.1 : m_doc.grid();
    if (event->modifiers() & Qt::ShiftModifier)
        m_doc.resizeSelection(step * size);
    else
        m_doc.moveSelection(step * size);
}

void TDesignCanvas::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    emit zoomStep(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

// ---- fields dropped from the list

void TDesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMime)))
        event->acceptProposedAction();
}

void TDesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMime))
        && m_layout.bandAt(toSheet(event->position())) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDesignCanvas::dropEvent(QDropEvent *event)
{
    const QPointF at = toSheet(event->position());
    const int band = m_layout.bandAt(at);
    if (band < 0)
        return;
    const QString name = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(FieldMime)));
    QPointF inBand = m_layout.toBand(band, at);
    inBand.setY(std::max(0.0, inBand.y()));
    m_doc.addField(band, inBand, name);
    event->acceptProposedAction();
    setFocus();
}

} // namespace formvane
