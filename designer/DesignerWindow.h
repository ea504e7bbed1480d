#pragma once

#include <functional>

#include "DesignDocument.h"

#include <QMainWindow>

class QAction;
class QActionGroup;
class QLabel;
class QScrollArea;

namespace formvane {

class IPreviewData;
class TDesignCanvas;
class TFieldList;
class TPropertyEditor;

// The designer on one template: the sheet in the middle, the fields on the left, the properties
// on the right, the commands in menus and on the tool bar. It asks and shows; the document edits.
class TDesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TDesignerWindow(QWidget *parent = nullptr);

    TDesignDocument &Document() { return m_doc; }
    TDesignCanvas *Canvas() const { return m_canvas; }
    TPropertyEditor *PropertyEditor() const { return m_properties; }
    TFieldList *FieldList() const { return m_fields; }
    QScrollArea *ScrollArea() const { return m_scroll; }
    // Borrowed; none by default, and the preview then shows the fields by name.
    void SetPreviewData(IPreviewData *data) { m_previewData = data; }
    // A host that can build the template's real report: the command "Просмотр с данными…" then
    // hands it the template as edited (saved or not) and its file name.
    using DataPreview = std::function<void(const report::TReportTemplate &, const QString &templatePath, QWidget *)>;
    void SetDataPreview(DataPreview preview);
    void SetZoomFitWidth();
    void SetZoom(double zoom);

    // Asks about unsaved changes; false when the user chose to stay.
    bool MaybeSave();
    bool SaveDocument();
    bool SaveDocumentAs();

    QAction *NewAction, *OpenAction, *SaveAction, *SaveAsAction, *PreviewAction, *PreviewDataAction, *CloseAction;
    QAction *UndoAction, *RedoAction, *CutAction, *CopyAction, *PasteAction, *DeleteAction, *SelectAllAction;
    QAction *InsertTextAction, *InsertLineAction, *InsertRectAction, *InsertImageAction;
    QAction *AlignLeftAction, *AlignRightAction, *AlignTopAction, *AlignBottomAction, *AlignHCenterAction,
        *AlignVCenterAction;
    QAction *SameWidthAction, *SameHeightAction, *SameSizeAction;
    QAction *DeleteBandAction, *BandUpAction, *BandDownAction, *AddTotalAction, *DeleteTotalAction;
    QAction *ReportPropertiesAction, *PagePropertiesAction;
    QAction *ZoomFitWidthAction, *HelpAction;

signals:
    // The window closed; its document's file at that moment (empty for a report never saved).
    void Closed(const QString &lastFile);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *Action(const QString &name, const QString &text, const QKeySequence &shortcut = {});
    void CreateActions();
    // CreateActions, menu by menu.
    void CreateFileActions();
    void CreateEditActions();
    void CreateInsertActions();
    void CreateArrangeActions();
    void CreateBandActions();
    void CreateViewAndHelpActions();
    void CreateMenus();
    void CreateToolBar();
    void UpdateTitle();
    void UpdateActions();
    void InsertObject(report::TReportItem::Kind kind);
    void CopyToClipboard();
    void PasteFromClipboard();
    void OpenReport();
    void ShowPreview();
    void ShowHelp();
    void ShowPosition(const QPointF &sheetMm);
    template <typename Edit> void Attempt(Edit edit);

    TDesignDocument m_doc;
    TDesignCanvas *m_canvas = nullptr;
    QScrollArea *m_scroll = nullptr;
    TPropertyEditor *m_properties = nullptr;
    TFieldList *m_fields = nullptr;
    IPreviewData *m_previewData = nullptr;
    DataPreview m_dataPreview;
    QActionGroup *m_zoomGroup = nullptr;
    QActionGroup *m_gridGroup = nullptr;
    QLabel *m_position = nullptr;
    bool m_fitWidth = true;
};

} // namespace formvane
