/*
 * Builds the designer's main window around one document and turns menu, keyboard and pointer input
 * into calls on it. The document's signals come back to UpdateTitle and UpdateActions, which bring
 * the title and the enabled actions in line with its state. The actions must exist before the
 * menus and the tool bar, which share them, and before UpdateActions, which uses their pointers.
 * Edits wrapped in Attempt report an engine error in a message; saving returns a bool instead,
 * which MaybeSave passes on so that New, Open and Close can stop. Zoom is either fixed or follows
 * the view's width, as m_fitWidth says.
 */
#include "DesignerWindow.h"

#include "DesignCanvas.h"
#include "DesignPreview.h"
#include "EReportError.h"
#include "FieldList.h"
#include "HelpDialog.h"
#include "PreviewDialog.h"
#include "Prompts.h"
#include "PropertyEditor.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QUndoStack>
#include <algorithm>
#include <cmath>

namespace formvane {

using report::TBand;
using report::TReportItem;

namespace {

// The clipboard format for copied objects. Copy and paste both read this constant, so the two
// sides cannot drift apart.
const char *const objectsMime = "application/x-formvane-objects";

} // namespace

// Creates the canvas and the docks, then the actions, then the menus and the tool bar, and only
// then restores the saved layout and connects the document's signals.
TDesignerWindow::TDesignerWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("DesignerWindow"));
    resize(1180, 800);
    m_canvas = new TDesignCanvas(m_doc);
    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(QStringLiteral("Страница отчёта"));
    // The scroll area takes ownership of the canvas here, which is why the canvas is created
    // without a parent.
    m_scroll->setWidget(m_canvas);
    // The alignment matters while the sheet is smaller than the view: it then stays centred at the
    // top.
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The rulers are drawn at the visible edges: scrolling must repaint them, not shift them.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, m_canvas, qOverload<>(&QWidget::update));
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_canvas, qOverload<>(&QWidget::update));
    setCentralWidget(m_scroll);
    // The filter sits on the viewport because eventFilter needs the resizes of the visible area
    // itself.
    m_scroll->viewport()->installEventFilter(this);
    // A vertical scroll bar that came and went with the zoom would make "fit width" rock back and forth.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_fields = new TFieldList(m_doc);
    auto *fieldsDock = new QDockWidget(QStringLiteral("Поля"), this);
    fieldsDock->setObjectName(QStringLiteral("FieldsDock"));
    fieldsDock->setWidget(m_fields);
    // DockWidgetClosable is left out, so the dock can be moved or floated but has no close button.
    // The properties dock is set up the same way.
    fieldsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::LeftDockWidgetArea, fieldsDock);

    m_properties = new TPropertyEditor(m_doc);
    auto *propertiesDock = new QDockWidget(QStringLiteral("Свойства"), this);
    propertiesDock->setObjectName(QStringLiteral("PropertiesDock"));
    propertiesDock->setWidget(m_properties);
    propertiesDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, propertiesDock);
    // Of the default 1180 pixels, 230 and 330 go to the docks, which leaves roughly 620 for the
    // sheet. A saved state restored further down replaces these widths.
    resizeDocks({fieldsDock, propertiesDock}, {230, 330}, Qt::Horizontal);

    // The designer's own settings (grid, window layout) live in the program's settings; the
    // grid is read before the menus are made, so that the menu shows it.
    QSettings settings;
    // With nothing stored, the grid is 1 mm.
    m_doc.SetGrid(settings.value(QStringLiteral("designer/grid"), 1.0).toDouble());
    CreateActions();
    CreateMenus();
    CreateToolBar();
    restoreGeometry(settings.value(QStringLiteral("designer/geometry")).toByteArray());
    // Docks and tool bars are matched by object name, so they must all exist and be named by now.
    // On a first start the stored value is empty and the default arrangement stays.
    restoreState(settings.value(QStringLiteral("designer/state")).toByteArray());
    // Right-click on the sheet offers what is done to a selection.
    m_canvas->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *separator = new QAction(m_canvas);
    separator->setSeparator(true);
    auto *separator2 = new QAction(m_canvas);
    separator2->setSeparator(true);
    // These are the same action objects as in the menus, so enabling or disabling one shows here
    // too. The separators are actions as well, since the context menu is built from the canvas's
    // action list.
    m_canvas->addActions({CutAction, CopyAction, PasteAction, DeleteAction, separator, AlignLeftAction,
                          AlignRightAction, AlignTopAction, AlignBottomAction, SameSizeAction, separator2, BandUpAction,
                          BandDownAction, DeleteBandAction});
    connect(&m_doc, &TDesignDocument::FileChanged, this, &TDesignerWindow::UpdateTitle);
    connect(&m_doc, &TDesignDocument::SelectionChanged, this, &TDesignerWindow::UpdateActions);
    connect(&m_doc, &TDesignDocument::TemplateChanged, this, &TDesignerWindow::UpdateActions);
    connect(&m_doc, &TDesignDocument::TemplateChanged, this, [this] {
        // Another paper size or orientation: "fit width" fits the new width.
        if (m_fitWidth && !m_doc.IsDragging()) {
            m_canvas->SetZoom(m_canvas->FitWidthZoom(m_scroll->viewport()->width()));
        }
    });
    m_position = new QLabel(this);
    m_position->setAccessibleName(QStringLiteral("Положение указателя"));
    statusBar()->addPermanentWidget(m_position);
    connect(m_canvas, &TDesignCanvas::PointerMoved, this, &TDesignerWindow::ShowPosition);
    connect(m_canvas, &TDesignCanvas::ZoomStep, this, [this](int direction) {
        // Steps go to quarters, also from a fitted zoom that lies between them: 1.1 gives 4.4, one
        // step up makes 5.4, rounded to 5, so 1.25; one step down makes 3.4, so 0.75. The clamp
        // holds the result between 25 % and 400 %.
        SetZoom(std::clamp(std::round(m_canvas->Zoom() * 4 + direction) / 4, 0.25, 4.0));
    });
    // The title comes first: it holds the [*] placeholder that Qt expects when UpdateActions sets
    // the modified flag.
    UpdateTitle();
    UpdateActions();
    m_canvas->setFocus();
}

// Makes an action owned by the window. The object name identifies it to code that looks actions up
// by name.
QAction *TDesignerWindow::Action(const QString &name, const QString &text, const QKeySequence &shortcut)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
    }
    // Adding it to the window itself makes the shortcut work whether or not a menu or tool bar
    // holds the action.
    addAction(a);
    return a;
}

// Runs an edit and shows an EReportError as a message. The error ends here, so the caller does not
// learn of it; code that must know the outcome, such as SaveDocument, has its own try block. Other
// exceptions pass through.
template <typename Edit> void TDesignerWindow::Attempt(Edit edit)
{
    try {
        edit();
    } catch (const report::EReportError &e) {
        TPrompts::Error(this, e.Message());
    }
}

void TDesignerWindow::CreateActions()
{
    CreateFileActions();
    CreateEditActions();
    CreateInsertActions();
    CreateArrangeActions();
    CreateBandActions();
    CreateViewAndHelpActions();
}

void TDesignerWindow::CreateFileActions()
{
    NewAction = Action(QStringLiteral("NewAction"), QStringLiteral("&Новый отчёт"), QKeySequence::New);
    OpenAction = Action(QStringLiteral("OpenAction"), QStringLiteral("&Открыть…"), QKeySequence::Open);
    SaveAction = Action(QStringLiteral("SaveAction"), QStringLiteral("&Сохранить"), QKeySequence::Save);
    SaveAsAction = Action(QStringLiteral("SaveAsAction"), QStringLiteral("Сохранить &как…"),
                          QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    PreviewAction =
        Action(QStringLiteral("PreviewAction"), QStringLiteral("&Просмотр"), QKeySequence(QStringLiteral("Ctrl+P")));
    PreviewDataAction = Action(QStringLiteral("PreviewDataAction"), QStringLiteral("Просмотр с &данными…"),
                               QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    // Hidden until SetDataPreview supplies a function to call.
    PreviewDataAction->setVisible(false);
    CloseAction =
        Action(QStringLiteral("CloseAction"), QStringLiteral("&Закрыть"), QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(NewAction, &QAction::triggered, this, [this] {
        // MaybeSave returns false when the user cancels or the save fails, and the current report
        // then stays open.
        if (MaybeSave()) {
            m_doc.NewReport();
        }
    });
    connect(OpenAction, &QAction::triggered, this, &TDesignerWindow::OpenReport);
    connect(SaveAction, &QAction::triggered, this, &TDesignerWindow::SaveDocument);
    connect(SaveAsAction, &QAction::triggered, this, &TDesignerWindow::SaveDocumentAs);
    connect(PreviewAction, &QAction::triggered, this, &TDesignerWindow::ShowPreview);
    connect(PreviewDataAction, &QAction::triggered, this, [this] {
        if (m_dataPreview) {
            Attempt([this] { m_dataPreview(m_doc.Templ(), m_doc.FilePath(), this); });
        }
    });
    connect(CloseAction, &QAction::triggered, this, &QWidget::close);
}

void TDesignerWindow::CreateEditActions()
{
    // The undo stack makes these two actions and keeps their enabled state up to date. They bypass
    // Action(), so their names, shortcuts and place in the window's action list are set by hand.
    UndoAction = m_doc.UndoStack()->createUndoAction(this, QStringLiteral("&Отменить"));
    UndoAction->setObjectName(QStringLiteral("UndoAction"));
    UndoAction->setShortcut(QKeySequence::Undo);
    RedoAction = m_doc.UndoStack()->createRedoAction(this, QStringLiteral("&Повторить"));
    RedoAction->setObjectName(QStringLiteral("RedoAction"));
    // The first shortcut in the list is the one a menu shows, so Ctrl+Y is displayed while the
    // platform's own redo key works as well.
    RedoAction->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence::Redo});
    // The stack's own texts read "Отменить Перемещение"; a Russian menu writes the step in small
    // letters after the verb. Connected after the stack's own update, so this text is the last.
    const auto stepText = [](const QString &verb, QString step) {
        // An empty step means there is nothing to undo or redo, and the bare verb remains; the
        // check also protects step[0]. The step «Перемещение» gives «&Отменить перемещение».
        if (!step.isEmpty()) {
            step[0] = step[0].toLower();
        }
        return step.isEmpty() ? verb : verb + u' ' + step;
    };
    connect(m_doc.UndoStack(), &QUndoStack::undoTextChanged, UndoAction, [this, stepText](const QString &step) {
        UndoAction->setText(stepText(QStringLiteral("&Отменить"), step));
    });
    connect(m_doc.UndoStack(), &QUndoStack::redoTextChanged, RedoAction, [this, stepText](const QString &step) {
        RedoAction->setText(stepText(QStringLiteral("&Повторить"), step));
    });
    addActions({UndoAction, RedoAction});
    CutAction = Action(QStringLiteral("CutAction"), QStringLiteral("Вы&резать"), QKeySequence::Cut);
    CopyAction = Action(QStringLiteral("CopyAction"), QStringLiteral("&Копировать"), QKeySequence::Copy);
    PasteAction = Action(QStringLiteral("PasteAction"), QStringLiteral("Вст&авить"), QKeySequence::Paste);
    DeleteAction = Action(QStringLiteral("DeleteAction"), QStringLiteral("&Удалить"), QKeySequence::Delete);
    SelectAllAction =
        Action(QStringLiteral("SelectAllAction"), QStringLiteral("Выделить &всё"), QKeySequence::SelectAll);
    connect(CutAction, &QAction::triggered, this, [this] {
        // The copy must come before the deletion, since it is taken from the selection that the
        // next call removes.
        CopyToClipboard();
        m_doc.DeleteSelection();
    });
    connect(CopyAction, &QAction::triggered, this, &TDesignerWindow::CopyToClipboard);
    connect(PasteAction, &QAction::triggered, this, &TDesignerWindow::PasteFromClipboard);
    connect(DeleteAction, &QAction::triggered, &m_doc, &TDesignDocument::DeleteSelection);
    connect(SelectAllAction, &QAction::triggered, &m_doc, &TDesignDocument::SelectAll);
}

void TDesignerWindow::CreateInsertActions()
{
    InsertTextAction = Action(QStringLiteral("InsertTextAction"), QStringLiteral("&Текст"));
    InsertLineAction = Action(QStringLiteral("InsertLineAction"), QStringLiteral("&Линия"));
    InsertRectAction = Action(QStringLiteral("InsertRectAction"), QStringLiteral("&Прямоугольник"));
    InsertImageAction = Action(QStringLiteral("InsertImageAction"), QStringLiteral("&Рисунок"));
    connect(InsertTextAction, &QAction::triggered, this, [this] { InsertObject(TReportItem::Kind::Text); });
    connect(InsertLineAction, &QAction::triggered, this, [this] { InsertObject(TReportItem::Kind::Line); });
    connect(InsertRectAction, &QAction::triggered, this, [this] { InsertObject(TReportItem::Kind::Rect); });
    connect(InsertImageAction, &QAction::triggered, this, [this] { InsertObject(TReportItem::Kind::Image); });
}

void TDesignerWindow::CreateArrangeActions()
{
    using A = TDesignDocument::Align;
    using S = TDesignDocument::SameSize;
    // The lambda captures how by value, because the connection lives on after this function has
    // returned.
    auto alignAction = [this](const char *name, const QString &text, A how) {
        QAction *a = Action(QString::fromLatin1(name), text);
        connect(a, &QAction::triggered, this, [this, how] { m_doc.AlignSelection(how); });
        return a;
    };
    AlignLeftAction = alignAction("AlignLeftAction", QStringLiteral("По &левому краю"), A::Left);
    AlignRightAction = alignAction("AlignRightAction", QStringLiteral("По &правому краю"), A::Right);
    AlignTopAction = alignAction("AlignTopAction", QStringLiteral("По &верхнему краю"), A::Top);
    AlignBottomAction = alignAction("AlignBottomAction", QStringLiteral("По &нижнему краю"), A::Bottom);
    AlignHCenterAction = alignAction("AlignHCenterAction", QStringLiteral("По центру по &горизонтали"), A::HCenter);
    AlignVCenterAction = alignAction("AlignVCenterAction", QStringLiteral("По центру по в&ертикали"), A::VCenter);
    auto sizeAction = [this](const char *name, const QString &text, S how) {
        QAction *a = Action(QString::fromLatin1(name), text);
        connect(a, &QAction::triggered, this, [this, how] { m_doc.MakeSameSize(how); });
        return a;
    };
    SameWidthAction = sizeAction("SameWidthAction", QStringLiteral("Одинаковая &ширина"), S::Width);
    SameHeightAction = sizeAction("SameHeightAction", QStringLiteral("Одинаковая в&ысота"), S::Height);
    SameSizeAction = sizeAction("SameSizeAction", QStringLiteral("Одинаковый &размер"), S::Both);
}

// The bands, the totals, and the report's and the page's own properties.
void TDesignerWindow::CreateBandActions()
{
    // The handlers in this function ask for the current band or edit target when they are
    // triggered, so they act on what is current then, not on what was current when the window was
    // built.
    DeleteBandAction = Action(QStringLiteral("DeleteBandAction"), QStringLiteral("&Удалить полосу"));
    BandUpAction = Action(QStringLiteral("BandUpAction"), QStringLiteral("Полосу &раньше"));
    BandDownAction = Action(QStringLiteral("BandDownAction"), QStringLiteral("Полосу &позже"));
    AddTotalAction = Action(QStringLiteral("AddTotalAction"), QStringLiteral("Добавить &итог"));
    DeleteTotalAction = Action(QStringLiteral("DeleteTotalAction"), QStringLiteral("Удалить и&тог"));
    connect(DeleteBandAction, &QAction::triggered, this,
            [this] { Attempt([this] { m_doc.DeleteBand(m_doc.CurrentBand()); }); });
    connect(BandUpAction, &QAction::triggered, this, [this] { m_doc.MoveBand(m_doc.CurrentBand(), -1); });
    connect(BandDownAction, &QAction::triggered, this, [this] { m_doc.MoveBand(m_doc.CurrentBand(), +1); });
    connect(AddTotalAction, &QAction::triggered, &m_doc, &TDesignDocument::AddTotal);
    // The index is that of a total only while the edit target is of kind Total, the same condition
    // under which UpdateActions enables this action.
    connect(DeleteTotalAction, &QAction::triggered, this, [this] { m_doc.DeleteTotal(m_doc.EditTarget().index); });

    ReportPropertiesAction = Action(QStringLiteral("ReportPropertiesAction"), QStringLiteral("Свойства &отчёта"));
    PagePropertiesAction = Action(QStringLiteral("PagePropertiesAction"), QStringLiteral("Свойства &страницы"));
    connect(ReportPropertiesAction, &QAction::triggered, this, [this] {
        m_doc.SetEditTarget({TEditTarget::Kind::Report, -1, -1});
    });
    connect(PagePropertiesAction, &QAction::triggered, this, [this] {
        m_doc.SetEditTarget({TEditTarget::Kind::Page, -1, -1});
    });
}

// The zoom's steps and the grid are made with their menu; only what the window names lives here.
void TDesignerWindow::CreateViewAndHelpActions()
{
    ZoomFitWidthAction = Action(QStringLiteral("ZoomFitWidthAction"), QStringLiteral("По &ширине"));
    HelpAction = Action(QStringLiteral("HelpAction"), QStringLiteral("&Справка"), QKeySequence::HelpContents);
    connect(HelpAction, &QAction::triggered, this, &TDesignerWindow::ShowHelp);
}

// Places the finished actions in menus and makes those that exist only there: one per band type,
// the fixed zooms and the grid steps.
void TDesignerWindow::CreateMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->addActions({NewAction, OpenAction, SaveAction, SaveAsAction});
    file->addSeparator();
    file->addAction(PreviewAction);
    file->addAction(PreviewDataAction);
    file->addSeparator();
    file->addAction(CloseAction);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    edit->addActions({UndoAction, RedoAction});
    edit->addSeparator();
    edit->addActions({CutAction, CopyAction, PasteAction, DeleteAction, SelectAllAction});

    QMenu *insert = menuBar()->addMenu(QStringLiteral("&Вставка"));
    insert->addActions({InsertTextAction, InsertLineAction, InsertRectAction, InsertImageAction});

    QMenu *arrange = menuBar()->addMenu(QStringLiteral("В&ыравнивание"));
    arrange->addActions(
        {AlignLeftAction, AlignRightAction, AlignTopAction, AlignBottomAction, AlignHCenterAction, AlignVCenterAction});
    arrange->addSeparator();
    arrange->addActions({SameWidthAction, SameHeightAction, SameSizeAction});

    QMenu *bands = menuBar()->addMenu(QStringLiteral("П&олосы"));
    QMenu *add = bands->addMenu(QStringLiteral("&Добавить полосу"));
    // The loop counts on band types being numbered from 0 without gaps and on Child being the
    // last; a type placed after Child would get no entry.
    for (int t = 0; t <= static_cast<int>(TBand::Type::Child); ++t) {
        const auto type = static_cast<TBand::Type>(t);
        // A temporary band of the type supplies the caption, so the menu takes its wording from
        // the same function as the position display.
        QAction *a = add->addAction(TDesignLayout::BandCaption(TBand(type)));
        a->setObjectName(QStringLiteral("AddBandAction_") + TBand::TypeName(type));
        connect(a, &QAction::triggered, this, [this, type] { Attempt([this, type] { m_doc.AddBand(type); }); });
    }
    bands->addActions({DeleteBandAction, BandUpAction, BandDownAction});
    bands->addSeparator();
    bands->addActions({AddTotalAction, DeleteTotalAction});
    bands->addSeparator();
    bands->addActions({ReportPropertiesAction, PagePropertiesAction});

    QMenu *view = menuBar()->addMenu(QStringLiteral("В&ид"));
    // The group is exclusive by default, so choosing one zoom clears the others. SetZoom walks
    // through this group to find the entry to check.
    m_zoomGroup = new QActionGroup(this);
    ZoomFitWidthAction->setCheckable(true);
    ZoomFitWidthAction->setChecked(true);
    m_zoomGroup->addAction(ZoomFitWidthAction);
    view->addAction(ZoomFitWidthAction);
    connect(ZoomFitWidthAction, &QAction::triggered, this, &TDesignerWindow::SetZoomFitWidth);
    for (int percent : {50, 75, 100, 150, 200}) {
        QAction *a = view->addAction(QStringLiteral("%1 %").arg(percent));
        // SetZoom builds the same name from the zoom factor, for example Zoom75Action for 0.75, so
        // the two patterns must change together.
        a->setObjectName(QStringLiteral("Zoom%1Action").arg(percent));
        a->setCheckable(true);
        m_zoomGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, percent] { SetZoom(percent / 100.0); });
    }
    view->addSeparator();
    QMenu *grid = view->addMenu(QStringLiteral("&Сетка"));
    m_gridGroup = new QActionGroup(this);
    for (double mm : {0.5, 1.0, 2.0, 2.5, 5.0}) {
        QAction *a = grid->addAction(QStringLiteral("%1 мм").arg(QLocale(QLocale::Russian).toString(mm)));
        a->setCheckable(true);
        // An exact comparison is enough for a value picked from this list and stored; a grid that
        // is not in the list leaves every entry unchecked.
        a->setChecked(mm == m_doc.Grid());
        m_gridGroup->addAction(a);
        // Tenths of a millimetre keep the names free of a decimal point: 2.5 gives Grid25Action
        // and 0.5 gives Grid5Action.
        a->setObjectName(QStringLiteral("Grid%1Action").arg(qRound(mm * 10)));
        connect(a, &QAction::triggered, this, [this, mm] {
            m_doc.SetGrid(mm);
            // Stored at once rather than on closing, so the choice is kept even if the window is
            // never closed normally.
            QSettings().setValue(QStringLiteral("designer/grid"), mm);
        });
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Справка"));
    help->addAction(HelpAction);
}

void TDesignerWindow::CreateToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Основные команды"));
    // saveState and restoreState identify the tool bar by this name; renaming it would lose its
    // saved position.
    bar->setObjectName(QStringLiteral("MainToolBar"));
    bar->addActions({OpenAction, SaveAction, PreviewAction});
    bar->addSeparator();
    bar->addActions({UndoAction, RedoAction});
    bar->addSeparator();
    bar->addActions({InsertTextAction, InsertLineAction, InsertRectAction, InsertImageAction});
    bar->addSeparator();
    bar->addActions({AlignLeftAction, AlignRightAction, AlignTopAction, SameSizeAction});
}

void TDesignerWindow::UpdateTitle()
{
    // Qt replaces [*] with the modified mark when setWindowModified is true and with nothing
    // otherwise.
    setWindowTitle(QStringLiteral("%1[*] — Formvane").arg(m_doc.DisplayName()));
    setWindowModified(m_doc.IsModified());
}

// Runs after each selection or template change and works everything out afresh from the document,
// so it does not matter which signal called it or in what order.
void TDesignerWindow::UpdateActions()
{
    const bool selected = !m_doc.Selection().isEmpty();
    // Aligning and equalising need something to compare with, so they take at least two objects.
    const bool several = m_doc.Selection().size() > 1;
    CutAction->setEnabled(selected);
    CopyAction->setEnabled(selected);
    DeleteAction->setEnabled(selected);
    for (QAction *a : {AlignLeftAction, AlignRightAction, AlignTopAction, AlignBottomAction, AlignHCenterAction,
                       AlignVCenterAction, SameWidthAction, SameHeightAction, SameSizeAction}) {
        a->setEnabled(several);
    }
    // The index is negative when no band is current, which disables deletion; CanMoveBand is asked
    // with that value too.
    const int band = m_doc.CurrentBand();
    DeleteBandAction->setEnabled(band >= 0);
    BandUpAction->setEnabled(m_doc.CanMoveBand(band, -1));
    BandDownAction->setEnabled(m_doc.CanMoveBand(band, +1));
    DeleteTotalAction->setEnabled(m_doc.EditTarget().kind == TEditTarget::Kind::Total);
    // The mark is refreshed here as well, because UpdateTitle is connected only to FileChanged.
    setWindowModified(m_doc.IsModified());
}

// Shows the pointer's place within the band under it, or on the sheet when it is over none,
// followed by the zoom.
void TDesignerWindow::ShowPosition(const QPointF &sheetMm)
{
    const TDesignLayout layout = m_doc.Layout();
    const QLocale russian(QLocale::Russian);
    // One decimal with the Russian comma: 12.34 is shown as 12,3.
    auto mm = [&](double v) { return russian.toString(v, 'f', 1); };
    const int band = layout.BandAt(sheetMm);
    QString text;
    if (band >= 0) {
        const QPointF in = layout.ToBand(band, sheetMm);
        // All three values go into a single arg call, so a percent sign followed by a digit in a
        // caption is not taken for a placeholder.
        text = QStringLiteral("%1: %2 × %3 мм")
                   .arg(TDesignLayout::BandCaption(m_doc.Templ().Bands().at(band)), mm(in.x()), mm(in.y()));
    } else {
        text = QStringLiteral("Лист: %1 × %2 мм").arg(mm(sheetMm.x()), mm(sheetMm.y()));
    }
    m_position->setText(text + QStringLiteral("   Масштаб %1 %").arg(qRound(m_canvas->Zoom() * 100)));
}

// Turns on the mode in which the zoom follows the view. The flag stays set, and eventFilter and
// the TemplateChanged handler then repeat the fit.
void TDesignerWindow::SetZoomFitWidth()
{
    m_fitWidth = true;
    ZoomFitWidthAction->setChecked(true);
    m_canvas->SetZoom(m_canvas->FitWidthZoom(m_scroll->viewport()->width()));
}

// Sets a fixed zoom, from the menu or from a canvas step, and leaves the fit-width mode.
void TDesignerWindow::SetZoom(double zoom)
{
    // Cleared first, so that a viewport resize arriving later does not replace the chosen zoom
    // with a fitted one.
    m_fitWidth = false;
    for (QAction *a : m_zoomGroup->actions()) {
        // Checks the entry whose name matches and clears the rest, fit width included. A zoom of
        // 1.5 checks Zoom150Action; 1.25 has no entry, so nothing stays checked.
        a->setChecked(a->objectName() == QStringLiteral("Zoom%1Action").arg(qRound(zoom * 100)));
    }
    m_canvas->SetZoom(zoom);
}

bool TDesignerWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The view's width, not the window's, decides "fit width": docks and scroll bars change it too.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fitWidth) {
        m_canvas->SetZoom(m_canvas->FitWidthZoom(m_scroll->viewport()->width()));
    }
    // The event is only observed: passing it on lets the viewport handle its resize as usual.
    return QMainWindow::eventFilter(watched, event);
}

// Adds a new object of default size to the current band or, when there is none, to the band that
// prints first.
void TDesignerWindow::InsertObject(TReportItem::Kind kind)
{
    int band = m_doc.CurrentBand();
    if (band < 0) {
        const QList<int> order = TDesignLayout::PrintOrder(m_doc.Templ());
        if (order.isEmpty()) {
            TPrompts::Error(this, QStringLiteral("Сначала добавьте полосу: объекты лежат на полосах."));
            return;
        }
        band = order.first();
    }
    TReportItem object(kind);
    // Text is 5 mm high and the other kinds 10, but no higher than the band and at least 1 mm, so
    // that the object can still be seen. Text in a band of 3.5 gets 3.5, in one of 0.4 it gets 1;
    // an image in a band of 20 gets 10.
    const double h =
        std::max(1.0, std::min(kind == TReportItem::Kind::Text ? 5.0 : 10.0, m_doc.Templ().Bands().at(band).Height()));
    if (kind == TReportItem::Kind::Line) {
        // A line is given by its end point, so it gets x2 instead of a width and a height, and h
        // is not used.
        object.SetProperty(QStringLiteral("x2"), 30.0);
    } else {
        // An image starts as a square with side h; text and rectangles start 30 mm wide.
        object.SetProperty(QStringLiteral("width"), kind == TReportItem::Kind::Image ? h : 30.0);
        object.SetProperty(QStringLiteral("height"), h);
    }
    if (kind == TReportItem::Kind::Text) {
        object.SetProperty(QStringLiteral("text"), QStringLiteral("Текст"));
    }
    m_doc.AddObject(band, object);
}

void TDesignerWindow::CopyToClipboard()
{
    const QString text = m_doc.CopySelection();
    // With nothing to copy, the clipboard keeps what it held.
    if (text.isEmpty()) {
        return;
    }
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(objectsMime), text.toUtf8());
    // The same text is offered as plain text too, so it can be pasted into other programs.
    data->setText(text);
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void TDesignerWindow::PasteFromClipboard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data) {
        return;
    }
    // The designer's own format is preferred. Plain text is the fallback, so objects that passed
    // through a text editor can come back as well.
    const QString text = data->hasFormat(QString::fromLatin1(objectsMime))
                             ? QString::fromUtf8(data->data(QString::fromLatin1(objectsMime)))
                             : data->text();
    int band = m_doc.CurrentBand();
    // The check for bands comes before first(), which must not be called on an empty list. In a
    // template without bands, Paste receives the negative index.
    if (band < 0 && !m_doc.Templ().Bands().isEmpty()) {
        band = TDesignLayout::PrintOrder(m_doc.Templ()).first();
    }
    m_doc.Paste(text, band);
}

// Returns true when the caller may drop the current report: it is unmodified, it was saved, or the
// user chose to discard the changes.
bool TDesignerWindow::MaybeSave()
{
    if (!m_doc.IsModified()) {
        return true;
    }
    switch (TPrompts::AskToSave(this,
                                QStringLiteral("Отчёт «%1» изменён. Сохранить изменения?").arg(m_doc.DisplayName()))) {
    case QMessageBox::Save:
        // A cancelled file dialog or a failed save returns false here, so the caller stops and the
        // changes are not lost.
        return SaveDocument();
    case QMessageBox::Discard:
        return true;
    // Any other answer counts as a cancel.
    default:
        return false;
    }
}

// Returns true only when the file was written. A report that has no file yet goes through the file
// dialog first.
bool TDesignerWindow::SaveDocument()
{
    if (!m_doc.HasFile()) {
        return SaveDocumentAs();
    }
    try {
        m_doc.Save();
        return true;
    } catch (const report::EReportError &e) {
        TPrompts::Error(this, e.Message());
        return false;
    }
}

bool TDesignerWindow::SaveDocumentAs()
{
    // The dialog starts from the current path or, for a report never saved, from its display name.
    const QString name = TPrompts::SaveFileName(this, m_doc.HasFile() ? m_doc.FilePath() : m_doc.DisplayName());
    // An empty name means the dialog was cancelled, which counts as not saved.
    if (name.isEmpty()) {
        return false;
    }
    try {
        m_doc.SaveAs(name);
        return true;
    } catch (const report::EReportError &e) {
        TPrompts::Error(this, e.Message());
        return false;
    }
}

void TDesignerWindow::OpenReport()
{
    // The question about unsaved changes comes before the file dialog. Cancelling the dialog
    // afterwards leaves the current report loaded.
    if (!MaybeSave()) {
        return;
    }
    const QString name = TPrompts::OpenFileName(this, m_doc.FilePath());
    if (!name.isEmpty()) {
        Attempt([this, &name] { m_doc.Load(name); });
    }
}

void TDesignerWindow::ShowPreview()
{
    // Building the preview is inside Attempt too, so an EReportError from attaching the data is
    // reported just like one from showing the pages.
    Attempt([this] {
        // The preview object owns the report and its one-row data source, so it must live until
        // ShowPreview returns. If m_previewData is null or does not attach, fields print their
        // names.
        TDesignPreview preview(m_doc.Templ(), m_doc.FilePath(), m_previewData);
        preview.Report().ShowPreview(this);
    });
}

// Sets the function behind the preview with data. An empty function hides the action again.
void TDesignerWindow::SetDataPreview(DataPreview preview)
{
    m_dataPreview = std::move(preview);
    PreviewDataAction->setVisible(static_cast<bool>(m_dataPreview));
}

void TDesignerWindow::ShowHelp()
{
    THelpDialog help(this);
    help.exec();
}

// Closes only if MaybeSave agrees; otherwise the event is ignored and the window stays open with
// its settings unwritten.
void TDesignerWindow::closeEvent(QCloseEvent *event)
{
    if (!MaybeSave()) {
        event->ignore();
        return;
    }
    QSettings settings;
    // These are the keys that the constructor reads back.
    settings.setValue(QStringLiteral("designer/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("designer/state"), saveState());
    event->accept();
    // Sent last, so the path already reflects a Save As made while answering MaybeSave.
    emit Closed(m_doc.FilePath());
}

} // namespace formvane
