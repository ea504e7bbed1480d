#pragma once

#include "DesignLayout.h"
#include "EditTarget.h"
#include "ReportTemplate.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QUndoStack>

namespace formvane {

// One template being designed: the template, its file, the selection and every edit as an undoable
// command. Windows only translate the user's gestures into these calls; everything the designer
// decides (snapping, keeping objects inside their bands, what an edit may change) is decided here.
class TDesignDocument : public QObject {
    Q_OBJECT
public:
    enum class Align { Left, Right, Top, Bottom, HCenter, VCenter };
    enum class SameSize { Width, Height, Both };
    // Edges of an object moved by a resize, or'ed together.
    enum Edge { LeftEdge = 1, TopEdge = 2, RightEdge = 4, BottomEdge = 8 };

    explicit TDesignDocument(QObject *parent = nullptr);
    // The undo stack clears itself on the way out; nobody may hear about that from a document
    // that is half gone.
    ~TDesignDocument() override;

    // A new report: one empty page, no file yet.
    void NewReport();
    // Throws EReportError (Russian, naming the file); the document is unchanged then.
    void Load(const QString &path);
    // Throws EReportError when the file cannot be written; Save needs a file (HasFile()).
    void Save();
    void SaveAs(const QString &path);
    bool HasFile() const { return !m_path.isEmpty(); }
    QString FilePath() const { return m_path; }
    QString DisplayName() const;
    bool IsModified() const { return !m_undo.isClean(); }

    const report::TReportTemplate &Templ() const { return m_tpl; }
    TDesignLayout Layout() const { return TDesignLayout(m_tpl); }
    QUndoStack *UndoStack() { return &m_undo; }

    double Grid() const { return m_grid; }
    void SetGrid(double mm);

    const QList<TObjectRef> &Selection() const { return m_selection; }
    void Select(const QList<TObjectRef> &refs);
    void ToggleSelected(const TObjectRef &ref);
    void SelectAll();
    bool IsSelected(const TObjectRef &ref) const { return m_selection.contains(ref); }
    int CurrentBand() const { return m_currentBand; }
    void SetCurrentBand(int band);
    const report::TReportItem *Object(const TObjectRef &ref) const;
    // What the property panel shows: the first selected object, else the current band, else the page.
    TEditTarget EditTarget() const;
    void SetEditTarget(const TEditTarget &target);

    // A mouse drag: steps are computed from the state at beginDrag, so they never accumulate
    // rounding; the whole drag becomes one undo step at commitDrag.
    void BeginDrag();
    void DragMove(const QPointF &deltaMm, bool snap);
    void DragResize(const TObjectRef &ref, int edges, const QPointF &deltaMm, bool snap);
    void DragBandHeight(int band, double deltaMm, bool snap);
    void CommitDrag(const QString &text);
    void CancelDrag();
    bool IsDragging() const { return m_dragging; }

    // Edits; each is one undo step, and one that changes nothing leaves no step.
    void MoveSelection(const QPointF &deltaMm);
    void ResizeSelection(const QPointF &deltaMm);
    void AlignSelection(Align how);
    void MakeSameSize(SameSize how);
    void DeleteSelection();
    // The selected objects as template text, and back onto a band; paste returns false for a text
    // that holds no objects.
    QString CopySelection() const;
    bool Paste(const QString &text, int band);
    TObjectRef AddObject(int band, const report::TReportItem &object);
    // A text object showing the field: "[Name]" at the point (band millimetres).
    TObjectRef AddField(int band, const QPointF &at, const QString &field);

    // Band edits throw EReportError when the template would become invalid (a second data band,
    // a footer without its group, ...); the template is unchanged then.
    int AddBand(report::TBand::Type type);
    void DeleteBand(int band);
    // The file's order matters only among bands of one type: a band moves past its neighbour of
    // the same type, direction -1 (earlier) or +1 (later).
    bool CanMoveBand(int band, int direction) const;
    void MoveBand(int band, int direction);
    void SetBandHeight(int band, double heightMm);
    int AddTotal();
    void DeleteTotal(int index);

    // Properties of a target (for an object in the selection: of every selected object that has
    // it). An empty text returns a property to its default. Throws EReportError with the reason on
    // a value the table refuses or that would break the template; nothing changes then.
    void SetProperty(const TEditTarget &target, const QString &name, const QString &text);

signals:
    void TemplateChanged();
    void SelectionChanged();
    void FileChanged();

private:
    void Restore(const report::TReportTemplate &tpl, const QList<TObjectRef> &selection);
    void PushEdit(const QString &text, const report::TReportTemplate &before, const QList<TObjectRef> &selectionBefore);
    void Reset(const report::TReportTemplate &tpl, const QString &path);
    QSizeF BandSize(int band) const;
    void PlaceInside(const TObjectRef &ref);
    report::TReportItem &ObjectRef(const TObjectRef &ref) { return m_tpl.Bands()[ref.band].Objects()[ref.index]; }

    report::TReportTemplate m_tpl;
    QString m_path;
    QUndoStack m_undo;
    QList<TObjectRef> m_selection;
    int m_currentBand = -1;
    TEditTarget m_explicitTarget;
    bool m_hasExplicitTarget = false;
    double m_grid = 1.0;

    bool m_dragging = false;
    report::TReportTemplate m_dragStart;
    QList<TObjectRef> m_dragSelection;
};

} // namespace formvane
