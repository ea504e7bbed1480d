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

const char *const objectsMime = "application/x-formvane-objects";

} // namespace

TDesignerWindow::TDesignerWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("DesignerWindow"));
    resize(1180, 800);
    m_canvas = new TDesignCanvas(m_doc);
    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(QStringLiteral("Страница отчёта"));
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The rulers are drawn at the visible edges: scrolling must repaint them, not shift them.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, m_canvas, qOverload<>(&QWidget::update));
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_canvas, qOverload<>(&QWidget::update));
    setCentralWidget(m_scroll);
    m_scroll->viewport()->installEventFilter(this);
    // A vertical scroll bar that came and went with the zoom would make "fit width" rock back and forth.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_fields = new TFieldList(m_doc);
    auto *fieldsDock = new QDockWidget(QStringLiteral("Поля"), this);
    fieldsDock->setObjectName(QStringLiteral("FieldsDock"));
    fieldsDock->setWidget(m_fields);
    fieldsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::LeftDockWidgetArea, fieldsDock);

    m_properties = new TPropertyEditor(m_doc);
    auto *propertiesDock = new QDockWidget(QStringLiteral("Свойства"), this);
    propertiesDock->setObjectName(QStringLiteral("PropertiesDock"));
    propertiesDock->setWidget(m_properties);
    propertiesDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, propertiesDock);
    resizeDocks({fieldsDock, propertiesDock}, {230, 330}, Qt::Horizontal);

    // The designer's own settings (grid, window layout) live in the program's settings; the
    // grid is read before the menus are made, so that the menu shows it.
    QSettings settings;
    m_doc.setGrid(settings.value(QStringLiteral("designer/grid"), 1.0).toDouble());
    createActions();
    createMenus();
    restoreGeometry(settings.value(QStringLiteral("designer/geometry")).toByteArray());
    restoreState(settings.value(QStringLiteral("designer/state")).toByteArray());
    // Right-click on the sheet offers what is done to a selection.
    m_canvas->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *separator = new QAction(m_canvas);
    separator->setSeparator(true);
    auto *separator2 = new QAction(m_canvas);
    separator2->setSeparator(true);
    m_canvas->addActions({CutAction, CopyAction, PasteAction, DeleteAction, separator, AlignLeftAction,
                          AlignRightAction, AlignTopAction, AlignBottomAction, SameSizeAction, separator2, BandUpAction,
                          BandDownAction, DeleteBandAction});
    connect(&m_doc, &TDesignDocument::fileChanged, this, &TDesignerWindow::updateTitle);
    connect(&m_doc, &TDesignDocument::selectionChanged, this, &TDesignerWindow::updateActions);
    connect(&m_doc, &TDesignDocument::templateChanged, this, &TDesignerWindow::updateActions);
    connect(&m_doc, &TDesignDocument::templateChanged, this, [this] {
        // Another paper size or orientation: "fit width" fits the new width.
        if (m_fitWidth && !m_doc.isDragging())
            m_canvas->setZoom(m_canvas->fitWidthZoom(m_scroll->viewport()->width()));
    });
    m_position = new QLabel(this);
    m_position->setAccessibleName(QStringLiteral("Положение указателя"));
    statusBar()->addPermanentWidget(m_position);
    connect(m_canvas, &TDesignCanvas::pointerMoved, this, &TDesignerWindow::showPosition);
    connect(m_canvas, &TDesignCanvas::zoomStep, this, [this](int direction) {
        setZoom(std::clamp(std::round(m_canvas->zoom() * 4 + direction) / 4, 0.25, 4.0));
    });
    updateTitle();
    updateActions();
    m_canvas->setFocus();
}

QAction *TDesignerWindow::action(const QString &name, const QString &text, const QKeySequence &shortcut)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    addAction(a);
    return a;
}

template <typename Edit> void TDesignerWindow::attempt(Edit edit)
{
    try {
        edit();
    } catch (const report::EReportError &e) {
        TPrompts::error(this, e.message());
    }
}

void TDesignerWindow::createActions()
{
    NewAction = action(QStringLiteral("NewAction"), QStringLiteral("&Новый отчёт"), QKeySequence::New);
    OpenAction = action(QStringLiteral("OpenAction"), QStringLiteral("&Открыть…"), QKeySequence::Open);
    SaveAction = action(QStringLiteral("SaveAction"), QStringLiteral("&Сохранить"), QKeySequence::Save);
    SaveAsAction = action(QStringLiteral("SaveAsAction"), QStringLiteral("Сохранить &как…"),
                          QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    PreviewAction =
        action(QStringLiteral("PreviewAction"), QStringLiteral("&Просмотр"), QKeySequence(QStringLiteral("Ctrl+P")));
    PreviewDataAction = action(QStringLiteral("PreviewDataAction"), QStringLiteral("Просмотр с &данными…"),
                               QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    PreviewDataAction->setVisible(false);
    CloseAction =
        action(QStringLiteral("CloseAction"), QStringLiteral("&Закрыть"), QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(NewAction, &QAction::triggered, this, [this] {
        if (maybeSave())
            m_doc.newReport();
    });
    connect(OpenAction, &QAction::triggered, this, &TDesignerWindow::openReport);
    connect(SaveAction, &QAction::triggered, this, &TDesignerWindow::saveDocument);
    connect(SaveAsAction, &QAction::triggered, this, &TDesignerWindow::saveDocumentAs);
    connect(PreviewAction, &QAction::triggered, this, &TDesignerWindow::showPreview);
    connect(PreviewDataAction, &QAction::triggered, this, [this] {
        if (m_dataPreview) {
            attempt([this] { m_dataPreview(m_doc.templ(), m_doc.filePath(), this); });
        }
    });
    connect(CloseAction, &QAction::triggered, this, &QWidget::close);

    UndoAction = m_doc.undoStack()->createUndoAction(this, QStringLiteral("&Отменить"));
    UndoAction->setObjectName(QStringLiteral("UndoAction"));
    UndoAction->setShortcut(QKeySequence::Undo);
    RedoAction = m_doc.undoStack()->createRedoAction(this, QStringLiteral("&Повторить"));
    RedoAction->setObjectName(QStringLiteral("RedoAction"));
    RedoAction->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence::Redo});
    // The stack's own texts read "Отменить Перемещение"; a Russian menu writes the step in small
    // letters after the verb. Connected after the stack's own update, so this text is the last.
    const auto stepText = [](const QString &verb, QString step) {
        if (!step.isEmpty()) {
            step[0] = step[0].toLower();
        }
        return step.isEmpty() ? verb : verb + u' ' + step;
    };
    connect(m_doc.undoStack(), &QUndoStack::undoTextChanged, UndoAction, [this, stepText](const QString &step) {
        UndoAction->setText(stepText(QStringLiteral("&Отменить"), step));
    });
    connect(m_doc.undoStack(), &QUndoStack::redoTextChanged, RedoAction, [this, stepText](const QString &step) {
        RedoAction->setText(stepText(QStringLiteral("&Повторить"), step));
    });
    addActions({UndoAction, RedoAction});
    CutAction = action(QStringLiteral("CutAction"), QStringLiteral("Вы&резать"), QKeySequence::Cut);
    CopyAction = action(QStringLiteral("CopyAction"), QStringLiteral("&Копировать"), QKeySequence::Copy);
    PasteAction = action(QStringLiteral("PasteAction"), QStringLiteral("Вст&авить"), QKeySequence::Paste);
    DeleteAction = action(QStringLiteral("DeleteAction"), QStringLiteral("&Удалить"), QKeySequence::Delete);
    SelectAllAction =
        action(QStringLiteral("SelectAllAction"), QStringLiteral("Выделить &всё"), QKeySequence::SelectAll);
    connect(CutAction, &QAction::triggered, this, [this] {
        copyToClipboard();
        m_doc.deleteSelection();
    });
    connect(CopyAction, &QAction::triggered, this, &TDesignerWindow::copyToClipboard);
    connect(PasteAction, &QAction::triggered, this, &TDesignerWindow::pasteFromClipboard);
    connect(DeleteAction, &QAction::triggered, &m_doc, &TDesignDocument::deleteSelection);
    connect(SelectAllAction, &QAction::triggered, &m_doc, &TDesignDocument::selectAll);

    InsertTextAction = action(QStringLiteral("InsertTextAction"), QStringLiteral("&Текст"));
    InsertLineAction = action(QStringLiteral("InsertLineAction"), QStringLiteral("&Линия"));
    InsertRectAction = action(QStringLiteral("InsertRectAction"), QStringLiteral("&Прямоугольник"));
    InsertImageAction = action(QStringLiteral("InsertImageAction"), QStringLiteral("&Рисунок"));
    connect(InsertTextAction, &QAction::triggered, this, [this] { insertObject(TReportItem::Kind::Text); });
    connect(InsertLineAction, &QAction::triggered, this, [this] { insertObject(TReportItem::Kind::Line); });
    connect(InsertRectAction, &QAction::triggered, this, [this] { insertObject(TReportItem::Kind::Rect); });
    connect(InsertImageAction, &QAction::triggered, this, [this] { insertObject(TReportItem::Kind::Image); });

    using A = TDesignDocument::Align;
    using S = TDesignDocument::SameSize;
    auto alignAction = [this](const char *name, const QString &text, A how) {
        QAction *a = action(QString::fromLatin1(name), text);
        connect(a, &QAction::triggered, this, [this, how] { m_doc.align(how); });
        return a;
    };
    AlignLeftAction = alignAction("AlignLeftAction", QStringLiteral("По &левому краю"), A::Left);
    AlignRightAction = alignAction("AlignRightAction", QStringLiteral("По &правому краю"), A::Right);
    AlignTopAction = alignAction("AlignTopAction", QStringLiteral("По &верхнему краю"), A::Top);
    AlignBottomAction = alignAction("AlignBottomAction", QStringLiteral("По &нижнему краю"), A::Bottom);
    AlignHCenterAction = alignAction("AlignHCenterAction", QStringLiteral("По центру по &горизонтали"), A::HCenter);
    AlignVCenterAction = alignAction("AlignVCenterAction", QStringLiteral("По центру по в&ертикали"), A::VCenter);
    auto sizeAction = [this](const char *name, const QString &text, S how) {
        QAction *a = action(QString::fromLatin1(name), text);
        connect(a, &QAction::triggered, this, [this, how] { m_doc.makeSameSize(how); });
        return a;
    };
    SameWidthAction = sizeAction("SameWidthAction", QStringLiteral("Одинаковая &ширина"), S::Width);
    SameHeightAction = sizeAction("SameHeightAction", QStringLiteral("Одинаковая в&ысота"), S::Height);
    SameSizeAction = sizeAction("SameSizeAction", QStringLiteral("Одинаковый &размер"), S::Both);

    DeleteBandAction = action(QStringLiteral("DeleteBandAction"), QStringLiteral("&Удалить полосу"));
    BandUpAction = action(QStringLiteral("BandUpAction"), QStringLiteral("Полосу &раньше"));
    BandDownAction = action(QStringLiteral("BandDownAction"), QStringLiteral("Полосу &позже"));
    AddTotalAction = action(QStringLiteral("AddTotalAction"), QStringLiteral("Добавить &итог"));
    DeleteTotalAction = action(QStringLiteral("DeleteTotalAction"), QStringLiteral("Удалить и&тог"));
    connect(DeleteBandAction, &QAction::triggered, this,
            [this] { attempt([this] { m_doc.deleteBand(m_doc.currentBand()); }); });
    connect(BandUpAction, &QAction::triggered, this, [this] { m_doc.moveBand(m_doc.currentBand(), -1); });
    connect(BandDownAction, &QAction::triggered, this, [this] { m_doc.moveBand(m_doc.currentBand(), +1); });
    connect(AddTotalAction, &QAction::triggered, &m_doc, &TDesignDocument::addTotal);
    connect(DeleteTotalAction, &QAction::triggered, this, [this] { m_doc.deleteTotal(m_doc.editTarget().index); });

    ReportPropertiesAction = action(QStringLiteral("ReportPropertiesAction"), QStringLiteral("Свойства &отчёта"));
    PagePropertiesAction = action(QStringLiteral("PagePropertiesAction"), QStringLiteral("Свойства &страницы"));
    connect(ReportPropertiesAction, &QAction::triggered, this, [this] {
        m_doc.setEditTarget({TEditTarget::Kind::Report, -1, -1});
    });
    connect(PagePropertiesAction, &QAction::triggered, this, [this] {
        m_doc.setEditTarget({TEditTarget::Kind::Page, -1, -1});
    });

    ZoomFitWidthAction = action(QStringLiteral("ZoomFitWidthAction"), QStringLiteral("По &ширине"));
    HelpAction = action(QStringLiteral("HelpAction"), QStringLiteral("&Справка"), QKeySequence::HelpContents);
    connect(HelpAction, &QAction::triggered, this, &TDesignerWindow::showHelp);
}

void TDesignerWindow::createMenus()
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
    for (int t = 0; t <= static_cast<int>(TBand::Type::Child); ++t) {
        const auto type = static_cast<TBand::Type>(t);
        QAction *a = add->addAction(TDesignLayout::bandCaption(TBand(type)));
        a->setObjectName(QStringLiteral("AddBandAction_") + TBand::typeName(type));
        connect(a, &QAction::triggered, this, [this, type] { attempt([this, type] { m_doc.addBand(type); }); });
    }
    bands->addActions({DeleteBandAction, BandUpAction, BandDownAction});
    bands->addSeparator();
    bands->addActions({AddTotalAction, DeleteTotalAction});
    bands->addSeparator();
    bands->addActions({ReportPropertiesAction, PagePropertiesAction});

    QMenu *view = menuBar()->addMenu(QStringLiteral("В&ид"));
    m_zoomGroup = new QActionGroup(this);
    ZoomFitWidthAction->setCheckable(true);
    ZoomFitWidthAction->setChecked(true);
    m_zoomGroup->addAction(ZoomFitWidthAction);
    view->addAction(ZoomFitWidthAction);
    connect(ZoomFitWidthAction, &QAction::triggered, this, &TDesignerWindow::setZoomFitWidth);
    for (int percent : {50, 75, 100, 150, 200}) {
        QAction *a = view->addAction(QStringLiteral("%1 %").arg(percent));
        a->setObjectName(QStringLiteral("Zoom%1Action").arg(percent));
        a->setCheckable(true);
        m_zoomGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, percent] { setZoom(percent / 100.0); });
    }
    view->addSeparator();
    QMenu *grid = view->addMenu(QStringLiteral("&Сетка"));
    m_gridGroup = new QActionGroup(this);
    for (double mm : {0.5, 1.0, 2.0, 2.5, 5.0}) {
        QAction *a = grid->addAction(QStringLiteral("%1 мм").arg(QLocale(QLocale::Russian).toString(mm)));
        a->setCheckable(true);
        a->setChecked(mm == m_doc.grid());
        m_gridGroup->addAction(a);
        a->setObjectName(QStringLiteral("Grid%1Action").arg(qRound(mm * 10)));
        connect(a, &QAction::triggered, this, [this, mm] {
            m_doc.setGrid(mm);
            QSettings().setValue(QStringLiteral("designer/grid"), mm);
        });
    }

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Справка"));
    help->addAction(HelpAction);

    QToolBar *bar = addToolBar(QStringLiteral("Основные команды"));
    bar->setObjectName(QStringLiteral("MainToolBar"));
    bar->addActions({OpenAction, SaveAction, PreviewAction});
    bar->addSeparator();
    bar->addActions({UndoAction, RedoAction});
    bar->addSeparator();
    bar->addActions({InsertTextAction, InsertLineAction, InsertRectAction, InsertImageAction});
    bar->addSeparator();
    bar->addActions({AlignLeftAction, AlignRightAction, AlignTopAction, SameSizeAction});
}

void TDesignerWindow::updateTitle()
{
    setWindowTitle(QStringLiteral("%1[*] — Formvane").arg(m_doc.displayName()));
    setWindowModified(m_doc.isModified());
}

void TDesignerWindow::updateActions()
{
    const bool selected = !m_doc.selection().isEmpty();
    const bool several = m_doc.selection().size() > 1;
    CutAction->setEnabled(selected);
    CopyAction->setEnabled(selected);
    DeleteAction->setEnabled(selected);
    for (QAction *a : {AlignLeftAction, AlignRightAction, AlignTopAction, AlignBottomAction, AlignHCenterAction,
                       AlignVCenterAction, SameWidthAction, SameHeightAction, SameSizeAction})
        a->setEnabled(several);
    const int band = m_doc.currentBand();
    DeleteBandAction->setEnabled(band >= 0);
    BandUpAction->setEnabled(m_doc.canMoveBand(band, -1));
    BandDownAction->setEnabled(m_doc.canMoveBand(band, +1));
    DeleteTotalAction->setEnabled(m_doc.editTarget().kind == TEditTarget::Kind::Total);
    setWindowModified(m_doc.isModified());
}

void TDesignerWindow::showPosition(const QPointF &sheetMm)
{
    const TDesignLayout layout = m_doc.layout();
    const QLocale russian(QLocale::Russian);
    auto mm = [&](double v) { return russian.toString(v, 'f', 1); };
    const int band = layout.bandAt(sheetMm);
    QString text;
    if (band >= 0) {
        const QPointF in = layout.toBand(band, sheetMm);
        text = QStringLiteral("%1: %2 × %3 мм")
                   .arg(TDesignLayout::bandCaption(m_doc.templ().bands().at(band)), mm(in.x()), mm(in.y()));
    } else {
        text = QStringLiteral("Лист: %1 × %2 мм").arg(mm(sheetMm.x()), mm(sheetMm.y()));
    }
    m_position->setText(text + QStringLiteral("   Масштаб %1 %").arg(qRound(m_canvas->zoom() * 100)));
}

void TDesignerWindow::setZoomFitWidth()
{
    m_fitWidth = true;
    ZoomFitWidthAction->setChecked(true);
    m_canvas->setZoom(m_canvas->fitWidthZoom(m_scroll->viewport()->width()));
}

void TDesignerWindow::setZoom(double zoom)
{
    m_fitWidth = false;
    for (QAction *a : m_zoomGroup->actions())
        a->setChecked(a->objectName() == QStringLiteral("Zoom%1Action").arg(qRound(zoom * 100)));
    m_canvas->setZoom(zoom);
}

bool TDesignerWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The view's width, not the window's, decides "fit width": docks and scroll bars change it too.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_fitWidth)
        m_canvas->setZoom(m_canvas->fitWidthZoom(m_scroll->viewport()->width()));
    return QMainWindow::eventFilter(watched, event);
}

void TDesignerWindow::insertObject(TReportItem::Kind kind)
{
    int band = m_doc.currentBand();
    if (band < 0) {
        const QList<int> order = TDesignLayout::printOrder(m_doc.templ());
        if (order.isEmpty()) {
            TPrompts::error(this, QStringLiteral("Сначала добавьте полосу: объекты лежат на полосах."));
            return;
        }
        band = order.first();
    }
    TReportItem object(kind);
    const double h =
        std::max(1.0, std::min(kind == TReportItem::Kind::Text ? 5.0 : 10.0, m_doc.templ().bands().at(band).height()));
    if (kind == TReportItem::Kind::Line) {
        object.setProperty(QStringLiteral("x2"), 30.0);
    } else {
        object.setProperty(QStringLiteral("width"), kind == TReportItem::Kind::Image ? h : 30.0);
        object.setProperty(QStringLiteral("height"), h);
    }
    if (kind == TReportItem::Kind::Text)
        object.setProperty(QStringLiteral("text"), QStringLiteral("Текст"));
    m_doc.addObject(band, object);
}

void TDesignerWindow::copyToClipboard()
{
    const QString text = m_doc.copySelection();
    if (text.isEmpty())
        return;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(objectsMime), text.toUtf8());
    data->setText(text);
    QApplication::clipboard()->setMimeData(data);
}

void TDesignerWindow::pasteFromClipboard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    const QString text = data->hasFormat(QString::fromLatin1(objectsMime))
                             ? QString::fromUtf8(data->data(QString::fromLatin1(objectsMime)))
                             : data->text();
    int band = m_doc.currentBand();
    if (band < 0 && !m_doc.templ().bands().isEmpty())
        band = TDesignLayout::printOrder(m_doc.templ()).first();
    m_doc.paste(text, band);
}

bool TDesignerWindow::maybeSave()
{
    if (!m_doc.isModified())
        return true;
    switch (TPrompts::askToSave(this,
                                QStringLiteral("Отчёт «%1» изменён. Сохранить изменения?").arg(m_doc.displayName()))) {
    case QMessageBox::Save:
        return saveDocument();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool TDesignerWindow::saveDocument()
{
    if (!m_doc.hasFile())
        return saveDocumentAs();
    try {
        m_doc.save();
        return true;
    } catch (const report::EReportError &e) {
        TPrompts::error(this, e.message());
        return false;
    }
}

bool TDesignerWindow::saveDocumentAs()
{
    const QString name = TPrompts::saveFileName(this, m_doc.hasFile() ? m_doc.filePath() : m_doc.displayName());
    if (name.isEmpty())
        return false;
    try {
        m_doc.saveAs(name);
        return true;
    } catch (const report::EReportError &e) {
        TPrompts::error(this, e.message());
        return false;
    }
}

void TDesignerWindow::openReport()
{
    if (!maybeSave())
        return;
    const QString name = TPrompts::openFileName(this, m_doc.filePath());
    if (!name.isEmpty())
        attempt([this, &name] { m_doc.load(name); });
}

void TDesignerWindow::showPreview()
{
    attempt([this] {
        TDesignPreview preview(m_doc.templ(), m_doc.filePath(), m_previewData);
        preview.report().showPreview(this);
    });
}

void TDesignerWindow::setDataPreview(DataPreview preview)
{
    m_dataPreview = std::move(preview);
    PreviewDataAction->setVisible(static_cast<bool>(m_dataPreview));
}

void TDesignerWindow::showHelp()
{
    THelpDialog help(this);
    help.exec();
}

void TDesignerWindow::closeEvent(QCloseEvent *event)
{
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    QSettings settings;
    settings.setValue(QStringLiteral("designer/geometry"), saveGeometry());
    settings.setValue(QStringLiteral("designer/state"), saveState());
    event->accept();
    emit closed(m_doc.filePath());
}

} // namespace formvane
