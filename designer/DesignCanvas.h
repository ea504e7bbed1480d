#pragma once

#include "DesignDocument.h"
#include "DesignRenderer.h"

#include <QWidget>

namespace formvane {

// The sheet being designed, drawn at a zoom with rulers along its top and left edges (they stay
// in view while the sheet scrolls). Mouse and keys are turned into the document's calls here and
// nothing is decided here.
class TDesignCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int RulerPx = 24;
    static constexpr int PadPx = 16;
    static constexpr const char *FieldMime = "application/x-formvane-field";

    explicit TDesignCanvas(TDesignDocument &document, QWidget *parent = nullptr);

    // 1.0 shows the paper at its real size on this screen.
    void SetZoom(double zoom);
    double Zoom() const { return m_zoom; }
    // The zoom at which the paper fills width pixels.
    double FitWidthZoom(int width) const;
    double PixelsPerMm() const;
    QPointF ToSheet(const QPointF &widgetPos) const;
    QPointF ToWidget(const QPointF &sheetMm) const;
    QSize sizeHint() const override;

signals:
    // Where the mouse is, in millimetres from the paper's top-left corner.
    void PointerMoved(const QPointF &sheetMm);
    // Ctrl+wheel: a zoom step in (+1) or out (-1).
    void ZoomStep(int direction);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Mode { None, Press, Move, Resize, BandHeight, Rubber };

    void TemplateChanged();
    void PaintRulers(QPainter &p, const QRect &visible);
    void PaintSelection(QPainter &p);
    // The object edges under the point when it is on a handle of a selected object, else 0.
    int HandleAt(const QPointF &sheet, TObjectRef &ref) const;
    void UpdateCursor(const QPointF &sheet);
    QRect VisibleArea() const;

    TDesignDocument &m_doc;
    TDesignRenderer m_renderer;
    TDesignLayout m_layout;
    double m_zoom = 1.0;

    Mode m_mode = Mode::None;
    QPointF m_pressSheet;
    QPoint m_pressPos;
    TObjectRef m_resizeRef;
    int m_resizeEdges = 0;
    int m_band = -1;
    QRectF m_rubber;
    QList<TObjectRef> m_rubberBase;
};

} // namespace formvane
