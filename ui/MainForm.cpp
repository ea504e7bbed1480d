/*
 * Builds the main window in code and ties its widgets to a TSystemController. User commands arrive
 * as QAction triggers, filter edits or mouse and key events, pass through the error guard and
 * reach the controller, provided one is set. In the other direction the Show and Set methods take
 * data and fill the grid, the credits list, the details tree and the status bar. The debtors grid
 * and its data set keep each other's current row in step. UpdateActions recomputes which commands
 * are available from the current selections, so it is called after changes to them and before
 * menus open.
 */
#include "MainForm.h"

#include "ConstraintedEdit.h"
#include "CreditListRoutines.h"
#include "DebtorDetailsTree.h"
#include "DebtorsTableModel.h"
#include "DynamicMainMenu.h"
#include "ErrorBox.h"
#include "FormParts.h"
#include "NoHScrollTreeView.h"
#include "DataAccessFacade.h"
#include "Query.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorvan {

// The order of the create calls matters. Menus, toolbar and central widgets all add or connect
// actions made by createActions, so that must run first. UpdateActions reads the credits list and
// the details tree, so it can run only once createCentralArea has built them. The size set here is
// the one the window falls back to when it leaves the maximized state.
TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Кворван"));
    resize(1016, 865);
    createActions();
    createMenus();
    createToolBar();
    createCentralArea();
    StatusPanel0 = new QLabel(this);
    StatusPanel0->setMinimumWidth(800);
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setMinimumWidth(200);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1);
    setWindowState(Qt::WindowMaximized);
    UpdateActions();
}

TMainForm::~TMainForm()
{
    // Takes the detaching path of SetController, so the grid model drops its data set while the
    // model and the view still exist; Qt deletes the child widgets only after this body has
    // finished.
    SetController(nullptr);
}

void TMainForm::SetController(TSystemController *controller)
{
    // The grid reads the controller's data set until the very end: let go of it before it goes,
    // or the next repaint (the window closing, for one) reads freed rows.
    if (!controller && DebtorsModel) {
        // Done only when detaching. Moving straight from one controller to another leaves the
        // model on its data set until SetDebtorsDataSet supplies a new one.
        DebtorsModel->SetDataSet(nullptr);
    }
    m_controller = controller;
    if (m_controller) {
        // Widths are set when a controller arrives, not when the grid is built, because they are
        // taken from the model's columns and display widths.
        applyColumnWidths();
    }
}

void TMainForm::RebuildHistoryMenu(const QStringList &entries)
{
    // The namespace prefix is needed: inside the class the plain name finds this one-argument
    // member, which hides the free function.
    quorvan::RebuildHistoryMenu(MainMenu, entries);
}

// Makes an action whose handler is a member of this window. The window owns the action, and the
// object name equals the field name so that it can be looked up. Without a handler the action is
// marked pending and stays disabled.
QAction *TMainForm::action(const char *name, const QString &caption, void (TMainForm::*handler)())
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (handler) {
        connect(a, &QAction::triggered, this, handler);
    } else {
        markPending(a);
    }
    return a;
}

// Makes an action that runs an operation on the controller. The controller is looked up at each
// trigger rather than captured, so actions can be created before a controller exists and keep
// working after it is replaced.
QAction *TMainForm::action(const char *name, const QString &caption,
                           std::function<void(TSystemController &)> operation)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    // The operation is moved into the lambda, which lives as long as the connection; a reference
    // to the parameter would dangle once this method returns.
    connect(a, &QAction::triggered, this, [this, operation = std::move(operation)] { withController(operation); });
    return a;
}

// Runs an operation under the error guard and quietly does nothing when no controller is set. The
// null check sits inside the guarded command, so it sees the controller as it is at that moment.
// The operation is captured by reference, so the command must finish before this returns.
void TMainForm::withController(const std::function<void(TSystemController &)> &operation)
{
    guarded([this, &operation] {
        if (m_controller) {
            operation(*m_controller);
        }
    });
}

// Disables the action and leaves a flag on it. UpdateActions skips flagged actions, so a later
// refresh cannot enable one by accident.
void TMainForm::markPending(QAction *a)
{
    a->setEnabled(false);
    a->setProperty("pending", true);
}

// Creates the commands that the menus, the toolbar and the context menus share. Because each place
// shows the same QAction object, enabling or disabling it once changes it everywhere. Lambdas that
// need a credit ask SelectedCreditIndex when triggered, so they act on the row selected then.
void TMainForm::createActions()
{
    // This command is not governed by UpdateActions, so it can be triggered with no credit
    // selected. The controller then receives -1 as the index.
    MakeDebtorPaymentAction = action("MakeDebtorPaymentAction", QStringLiteral("Внести платёж"),
                                     [this](TSystemController &c) { c.MakeDebtorPayment(SelectedCreditIndex()); });
    // Made without a handler, so it comes back disabled and flagged. The next lines undo both,
    // since its target is QWidget::close rather than a member of this class; setting an invalid
    // QVariant removes the dynamic property.
    ExitAction = action("ExitAction", QStringLiteral("Выход"));
    ExitAction->setEnabled(true);
    ExitAction->setProperty("pending", QVariant());
    connect(ExitAction, &QAction::triggered, this, &QWidget::close);
    AddDebtorAction = action("AddDebtorAction", QStringLiteral("Добавить должника"), [](TSystemController &c) { c.AddDebtor(); });
    AddCreditAction = action("AddCreditAction", QStringLiteral("Добавить кредит"), [](TSystemController &c) { c.AddCredit(); });
    ShowCreditPaymentsHistoryAction =
        action("ShowCreditPaymentsHistoryAction", QStringLiteral("История платежей"),
               [this](TSystemController &c) { c.ShowCreditPaymentsHistory(SelectedCreditIndex()); });
    UpdateSchedulesDelayAction = action("UpdateSchedulesDelayAction", QStringLiteral("Проиндексировать просрочки"),
                                        &TMainForm::UpdateSchedulesDelayActionExecute);
    EditDebtorAction = action("EditDebtorAction", QStringLiteral("Редактировать"), [](TSystemController &c) { c.EditDebtor(); });
    ShowCreditAction = action("ShowCreditAction", QStringLiteral("График выплат"),
                              [this](TSystemController &c) { c.ShowCredit(SelectedCreditIndex()); });
    EditCompanyInfoAction = action("EditCompanyInfoAction", QStringLiteral("Сведения о фирме"),
                                   [](TSystemController &c) { c.EditCompanyInfo(); });
    DeleteDebtorAction = action("DeleteDebtorAction", QStringLiteral("Удалить"), [](TSystemController &c) { c.DeleteDebtor(); });
    DeleteCreditAction = action("DeleteCreditAction", QStringLiteral("Удалить"),
                                [this](TSystemController &c) { c.DeleteCredit(SelectedCreditIndex()); });
    ShowAboutFormAction = action("ShowAboutFormAction", QStringLiteral("О программе"),
                                 [](TSystemController &c) { c.ShowAboutForm(); });
    ConnectToDataBaseAction = action("ConnectToDataBaseAction", QStringLiteral("Подключиться к другой базе данных..."),
                                     &TMainForm::ConnectToDataBaseActionExecute);
    MakeBackupAction = action("MakeBackupAction", QStringLiteral("Создать резервную копию"),
                              [](TSystemController &c) { c.MakeBackup(); });
    RestoreFromBackupAction = action("RestoreFromBackupAction", QStringLiteral("Восстановить из резервной копии..."),
                                     [](TSystemController &c) { c.RestoreFromBackup(); });
    UpdateAction = action("UpdateAction", QStringLiteral("Обновить"), &TMainForm::UpdateActionExecute);
    UpdateAction->setShortcut(QKeySequence(Qt::Key_F5));
    // F5 works wherever the focus is inside this window, but not while another top-level window is
    // active.
    UpdateAction->setShortcutContext(Qt::WindowShortcut);
    UpdateAction->setToolTip(QStringLiteral("Обновить список должников (F5)"));
    BuildDebtorsForDateReportAction = action("BuildDebtorsForDateReportAction", QStringLiteral("Должники заданному числу..."),
                                             [](TSystemController &c) { c.BuildDebtorsForDateReport(); });
    CopyNodeAction = action("CopyNodeAction", QStringLiteral("Копировать"), &TMainForm::CopyNodeActionExecute);
    BuildAheadStatementReportAction = action("BuildAheadStatementReportAction", QStringLiteral("Досрочное погашение"),
                                             [](TSystemController &c) { c.BuildAheadStatementReport(); });
    BuildRespiteStatementReportAction = action("BuildRespiteStatementReportAction", QStringLiteral("Отсрочка"),
                                               [](TSystemController &c) { c.BuildRespiteStatementReport(); });
    MakeCreditPaymentAction = action("MakeCreditPaymentAction", QStringLiteral("Внести платёж"),
                                     [this](TSystemController &c) { c.MakeCreditPayment(SelectedCreditIndex()); });
    BuildAllInsolventReportAction = action("BuildAllInsolventReportAction", QStringLiteral("Все задолжники"),
                                           [](TSystemController &c) { c.BuildAllInsolventReport(); });
    BuildPaymentsForDateReport = action("BuildPaymentsForDateReport", QStringLiteral("Платежи..."),
                                        [](TSystemController &c) { c.BuildPaymentsForDateReport(); });
    BuildStatisticsReportAction = action("BuildStatisticsReportAction", QStringLiteral("Интересные факты"),
                                         [](TSystemController &c) { c.BuildStatisticsReport(); });
    OpenMapAction = action("OpenMapAction", QStringLiteral("Найти на Яндекс.Картах"));
    PlayGameAction = action("PlayGameAction", QStringLiteral("Игра :)"));
    BuildMonthForecastReportAction = action("BuildMonthForecastReportAction", QStringLiteral("Месячный прогноз..."),
                                            [](TSystemController &c) { c.BuildMonthForecastReport(); });
    // Runs before menus, toolbar and separators are created, so the search finds the commands made
    // above and not the actions Qt adds for submenus. An action created after this loop is not
    // registered with the window unless that is done separately.
    for (QAction *a : findChildren<QAction *>()) {
        addAction(a); // shortcuts work from anywhere in the window
    }
    const QStyle *s = style();
    MakeDebtorPaymentAction->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
    AddCreditAction->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    AddDebtorAction->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    UpdateAction->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
}

void TMainForm::createMenus()
{
    MainMenu = new TDynamicMainMenu(this);
    setMenuBar(MainMenu);
    QMenu *file = MainMenu->addMenu(QStringLiteral("Файл"));
    file->addAction(ConnectToDataBaseAction);
    QMenu *history = file->addMenu(RecentDatabasesCaption);
    history->setObjectName(QStringLiteral("HistoryMenuItem"));
    file->addSeparator();
    file->addAction(MakeBackupAction);
    file->addAction(RestoreFromBackupAction);
    file->addSeparator();
    file->addAction(ExitAction);
    // The recent database entries are not QActions of this window. They report here, and the Tag
    // of the clicked item is the index handed to the controller.
    MainMenu->OnDynamicItemClick = [this](TDynamicMenuItem *sender) {
        if (sender) {
            // Connecting rebuilds the history submenu, which deletes the clicked item while its
            // click is still running: reconnect once the click has returned.
            const int index = sender->Tag;
            // The index is copied because the item may be gone when the lambda runs. A zero timer
            // fires only after control is back in the event loop, and with this window as its
            // context it is dropped if the window is destroyed first. The controller is checked
            // inside, as it may have changed in the meantime.
            QTimer::singleShot(0, this, [this, index] {
                guarded([this, index] {
                    if (m_controller) {
                        m_controller->ConnectToHistoryDataBase(index);
                    }
                });
            });
        }
    };

    QMenu *reports = MainMenu->addMenu(QStringLiteral("Отчёты"));
    reports->addAction(BuildDebtorsForDateReportAction);
    reports->addAction(BuildAllInsolventReportAction);
    reports->addAction(BuildPaymentsForDateReport);
    reports->addAction(BuildStatisticsReportAction);
    reports->addAction(BuildMonthForecastReportAction);
    reports->addSeparator();
    QMenu *statements = reports->addMenu(QStringLiteral("Заявления"));
    statements->addAction(BuildAheadStatementReportAction);
    statements->addAction(BuildRespiteStatementReportAction);

    QMenu *actions = MainMenu->addMenu(QStringLiteral("Действия"));
    actions->addAction(MakeDebtorPaymentAction);
    actions->addAction(AddCreditAction);
    actions->addAction(AddDebtorAction);
    actions->addSeparator();
    actions->addAction(UpdateSchedulesDelayAction);

    MainMenu->addMenu(QStringLiteral("Настройки"))->addAction(EditCompanyInfoAction);
    MainMenu->addMenu(QStringLiteral("Развлечения"))->addAction(PlayGameAction);
    QMenu *help = MainMenu->addMenu(QStringLiteral("Помощь"));
    help->addAction(QStringLiteral("Помощь"))->setEnabled(false);
    help->addSeparator();
    help->addAction(ShowAboutFormAction);

    // Refreshes the commands each time a menu opens. The search is recursive, so submenus are
    // included, but only menus that exist at this point are connected. A menu added further down,
    // or later at run time, would need its own connection.
    for (QMenu *menu : MainMenu->findChildren<QMenu *>()) {
        connect(menu, &QMenu::aboutToShow, this, &TMainForm::UpdateActions);
    }
}

void TMainForm::createToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("ToolBar"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(48, 48));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // These are the same action objects as in the menus, so a toolbar button follows their enabled
    // state without extra code.
    bar->addAction(MakeDebtorPaymentAction);
    bar->addSeparator();
    bar->addAction(AddCreditAction);
    bar->addSeparator();
    bar->addAction(AddDebtorAction);
    bar->addSeparator();
    bar->addAction(UpdateAction);
}

// Nests two splitters: debtors above credits on the left, and the debtor's details on the right.
// The box builders also set the widget fields that the rest of the class uses.
void TMainForm::createCentralArea()
{
    auto *outer = new QSplitter(Qt::Horizontal, this);
    outer->setHandleWidth(5);
    auto *main = new QSplitter(Qt::Vertical, outer);
    main->setHandleWidth(5);
    main->addWidget(createDebtorsBox(main));
    main->addWidget(createCreditsBox(main));
    // QSplitter treats these as proportions when the real height differs: 600 and 179 give the
    // debtors about 77 percent of the space.
    main->setSizes({600, 179});
    outer->addWidget(main);
    outer->addWidget(createDetailsBox(outer));
    // Only the left side has a stretch factor, so extra window width goes to the lists while the
    // details pane keeps its width.
    outer->setStretchFactor(0, 1);
    outer->setSizes({790, 223});
    setCentralWidget(outer);
}

void TMainForm::addSeparator(QWidget *widget)
{
    // Context menus here are built by Qt from a widget's own action list, so a dividing line has
    // to be an action as well. The widget owns it.
    auto *separator = new QAction(widget);
    separator->setSeparator(true);
    widget->addAction(separator);
}

// The steps depend on each other: createDebtorsGrid sets DBGrid1, which the layout then takes in,
// and createLegendPanel uses it as the parent of the legend.
QWidget *TMainForm::createDebtorsBox(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Должники:"), parent);
    auto *layout = new QVBoxLayout(box);
    layout->addLayout(createFilterRow(box));
    createDebtorsGrid(box);
    layout->addWidget(DBGrid1);
    createLegendPanel();
    return box;
}

// Builds the row above the grid with the legend link and both filters. The returned layout has no
// parent yet; the caller must add it to one, which then owns it.
QHBoxLayout *TMainForm::createFilterRow(QWidget *box)
{
    auto *row = new QHBoxLayout;
    auto *legend = new QLabel(QStringLiteral("<a href=\"#\">Легенда</a>"), box);
    legend->setObjectName(QStringLiteral("Label2"));
    legend->setCursor(Qt::PointingHandCursor);
    connect(legend, &QLabel::linkActivated, this, &TMainForm::Label2Click);
    row->addWidget(legend);
    NameFilterEdit = new TConstraintedEdit(box);
    row->addWidget(RowLabel(QStringLiteral("Фильтр по ФИО:"), NameFilterEdit, box));
    NameFilterEdit->setObjectName(QStringLiteral("NameFilterEdit"));
    NameFilterEdit->setFixedWidth(257);
    // The filter compares a prefix of the stored surname; a longer text could only end in an error box.
    NameFilterEdit->setMaxLength(TQuery::MaxTextLength);
    NameFilterEdit->SetInsideHint(QStringLiteral("Начните набирать"));
    NameFilterEdit->SetInsideHintColor(QColor(0xC0, 0xC0, 0xC0));
    NameFilterEdit->SetTypeWaitTimeMs(500);
    // The filter is run from this callback instead of on every text change, so a quickly typed
    // name does not start one query per letter. The wait is set to 500 ms just above.
    NameFilterEdit->OnTypoStop = [this](TConstraintedEdit *) { NameFilterEditTypoStop(); };
    row->addWidget(NameFilterEdit);
    auto *note = new QLabel(QStringLiteral("Тестовый режим,\nтолько первая буква"), box);
    QFont small = note->font();
    small.setPixelSize(8);
    note->setFont(small);
    note->setStyleSheet(QStringLiteral("color: grey"));
    row->addWidget(note);
    row->addStretch();
    FilterComboBox = new QComboBox(box);
    row->addWidget(RowLabel(QStringLiteral("Фильтр:"), FilterComboBox, box));
    FilterComboBox->setObjectName(QStringLiteral("FilterComboBox"));
    // Must come before lineEdit() is used below, since a combo box that is not editable has no
    // line edit. NoInsert keeps typed text from becoming a new item, so the list holds just the
    // two entries that FilterComboBoxChange can find.
    FilterComboBox->setEditable(true);
    FilterComboBox->setInsertPolicy(QComboBox::NoInsert);
    FilterComboBox->setFixedWidth(213);
    FilterComboBox->addItems({QStringLiteral("Не задан"), QStringLiteral("Только вероятные задолжники")});
    // Two signals lead to the same slot: activated covers an entry picked from the list,
    // editingFinished covers text typed and then confirmed with Enter or by leaving the field.
    connect(FilterComboBox, qOverload<int>(&QComboBox::activated), this, &TMainForm::FilterComboBoxChange);
    connect(FilterComboBox->lineEdit(), &QLineEdit::editingFinished, this, &TMainForm::FilterComboBoxChange);
    row->addWidget(FilterComboBox);
    return row;
}

// Builds the debtors table and the two-way link between its current row and the current record of
// the data set. It connects to EditDebtorAction and adds other actions, so createActions must have
// run.
void TMainForm::createDebtorsGrid(QWidget *box)
{
    DBGrid1 = new QTableView(box);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Должники:"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height follows the font, with 6 pixels added. Fixed mode above stops rows from being
    // resized one by one.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->setWordWrap(false);
    DebtorsModel = new TDebtorsTableModel(this);
    // setModel gives the view a new selection model. The connection to selectionModel() below must
    // therefore come after it, and would be lost if another model were set later.
    DBGrid1->setModel(DebtorsModel);
    // Data set to grid. The comparison stops the two handlers from calling each other endlessly.
    // Say the grid is on row 2 and the data set moves to 4: the grid is moved to 4, its own signal
    // fires, and the handler below finds RecNo() already at 4 and does nothing.
    connect(DebtorsModel, &TDebtorsTableModel::CurrentRowChanged, this, [this](int row) {
        const QModelIndex index = DebtorsModel->index(row, 0);
        if (DBGrid1->currentIndex().row() != row) {
            DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    });
    // Grid to data set, for clicks and arrow keys. The row is compared with RecNo() and passed to
    // MoveTo unchanged, so both must count from the same start. The data set is asked for each
    // time because it can be replaced or be null. An invalid index, as when the grid has no
    // current row, is ignored.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                TDataSet *ds = DebtorsModel->DataSet();
                if (ds && current.isValid() && current.row() != ds->RecNo()) {
                    guarded([ds, &current] { ds->MoveTo(current.row()); });
                }
            });
    connect(DBGrid1, &QTableView::doubleClicked, EditDebtorAction, &QAction::trigger);
    // A scroll area receives mouse events on its viewport, not on the view itself, so the filter
    // for the middle button has to be installed there.
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->addAction(EditDebtorAction);
    addSeparator(DBGrid1);
    DBGrid1->addAction(AddCreditAction);
    DBGrid1->addAction(MakeDebtorPaymentAction);
    addSeparator(DBGrid1);
    DBGrid1->addAction(DeleteDebtorAction);
}

// The legend is a child of the grid but is in no layout, so it floats over the top left corner of
// the table and takes no space when hidden. It starts hidden; Label2Click toggles it.
void TMainForm::createLegendPanel()
{
    LegendPanel = new QFrame(DBGrid1);
    LegendPanel->setObjectName(QStringLiteral("LegendPanel"));
    LegendPanel->setFrameShape(QFrame::Panel);
    // The selector names this one object because QLabel is also a QFrame; a plain QFrame rule
    // would style the labels inside the panel too.
    LegendPanel->setStyleSheet(QStringLiteral("QFrame#LegendPanel { background: white; }"));
    LegendPanel->move(0, 0);
    auto *layout = new QVBoxLayout(LegendPanel);
    layout->addWidget(new QLabel(QStringLiteral("Обычные должники"), LegendPanel));
    auto *red = new QLabel(QStringLiteral("Должники, у которых есть активные просрочки"), LegendPanel);
    red->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(red);
    auto *redBold = new QLabel(QStringLiteral("Должники, у которых 2 и более просрочек"), LegendPanel);
    redBold->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    layout->addWidget(redBold);
    LegendPanel->adjustSize(); // as large as its lines, whatever the font
    LegendPanel->hide();
}

QWidget *TMainForm::createCreditsBox(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Кредиты:"), parent);
    auto *layout = new QVBoxLayout(box);
    CreditsListView = new QTreeWidget(box);
    CreditsListView->setObjectName(QStringLiteral("CreditsListView"));
    CreditsListView->setAccessibleName(QStringLiteral("Кредиты:"));
    SetUpCreditsListView(CreditsListView);
    CreditsListView->setContextMenuPolicy(Qt::ActionsContextMenu);
    CreditsListView->addAction(ShowCreditAction);
    CreditsListView->addAction(ShowCreditPaymentsHistoryAction);
    addSeparator(CreditsListView);
    CreditsListView->addAction(MakeCreditPaymentAction);
    addSeparator(CreditsListView);
    CreditsListView->addAction(DeleteCreditAction);
    // The credit commands depend on the selected row, so they are refreshed as soon as it changes.
    connect(CreditsListView, &QTreeWidget::itemSelectionChanged, this, &TMainForm::UpdateActions);
    // A double click opens the schedule through the same action as the menu. The states are
    // refreshed first, so the check below uses the current selection.
    connect(CreditsListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        UpdateActions();
        if (ShowCreditAction->isEnabled()) {
            ShowCreditAction->trigger();
        }
    });
    layout->addWidget(CreditsListView);
    return box;
}

QWidget *TMainForm::createDetailsBox(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Сведения о должнике:"), parent);
    auto *layout = new QVBoxLayout(box);
    DebtorsTreeView = new TNoHScrollTreeView(box);
    DebtorsTreeView->setObjectName(QStringLiteral("DebtorsTreeView"));
    DebtorsTreeView->setAccessibleName(QStringLiteral("Сведения о должнике:"));
    DebtorsTreeModel = new QStandardItemModel(this);
    DebtorsTreeView->setModel(DebtorsTreeModel);
    DebtorsTreeView->setHeaderHidden(true);
    DebtorsTreeView->setRootIsDecorated(false);
    DebtorsTreeView->setIndentation(19);
    DebtorsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DebtorsTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DebtorsTreeView->setContextMenuPolicy(Qt::ActionsContextMenu);
    DebtorsTreeView->addAction(CopyNodeAction);
    addSeparator(DebtorsTreeView);
    DebtorsTreeView->addAction(OpenMapAction);
    // Two filters are needed: key presses go to the view that has the focus, while mouse presses
    // go to its viewport. eventFilter tells them apart by the watched object.
    DebtorsTreeView->installEventFilter(this);
    DebtorsTreeView->viewport()->installEventFilter(this);
    // Has to follow setModel, for the same reason as in the grid. The copy command depends on the
    // current node, so it is refreshed when that moves.
    connect(DebtorsTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, &TMainForm::UpdateActions);
    layout->addWidget(DebtorsTreeView);
    return box;
}

// Adds mouse and keyboard shortcuts that the views do not offer: middle click for a payment,
// Ctrl+C for copying a node, and right click to select a node. Other events go on to the base
// class untouched.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The grid's filter is installed before the details tree is created, so events can arrive
    // while one of the pointers is still null.
    if (!DBGrid1 || !DebtorsTreeView) {
        return QMainWindow::eventFilter(watched, event); // still being built
    }
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton) {
            // Refreshes and checks the action first, so the shortcut obeys the same rule as the
            // menu entry. The event is still passed on afterwards.
            UpdateActions();
            if (MakeDebtorPaymentAction->isEnabled()) {
                MakeDebtorPaymentAction->trigger();
            }
        }
    } else if (watched == DebtorsTreeView && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must be exactly Ctrl; Ctrl+Shift+C, for example, is left to the view.
        if (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier) {
            UpdateActions();
            if (CopyNodeAction->isEnabled()) {
                CopyNodeAction->trigger();
            }
            // The key is consumed even if nothing was copied, so the copy handling built into Qt's
            // item views does not run as well.
            return true;
        }
    } else if (watched == DebtorsTreeView->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A right click selects the node it lands on before the menu opens.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex index = DebtorsTreeView->indexAt(mouse->position().toPoint());
            // A right click on empty space leaves the current node as it was, so the menu then
            // applies to that one.
            if (index.isValid()) {
                DebtorsTreeView->setCurrentIndex(index);
            }
            UpdateActions();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The common way out to RunGuarded for commands of this window, which passes itself along. New
// slots that call the controller or the data set should go through here as the existing ones do.
void TMainForm::guarded(const std::function<void()> &command)
{
    RunGuarded(this, command);
}

// Gives the position of the selected credit among the top-level rows, counted from 0, or -1 when
// nothing is selected. The controller receives this position and not the credit itself, so it is
// valid only for the list as currently filled.
int TMainForm::SelectedCreditIndex() const
{
    const QList<QTreeWidgetItem *> selected = CreditsListView->selectedItems();
    return selected.isEmpty() ? -1 : CreditsListView->indexOfTopLevelItem(selected.first());
}

// Sets the state of the commands that depend on a selection; others are not touched. With a
// paid-off credit selected, for instance, schedule, history and deletion are enabled while the
// credit payment is disabled.
void TMainForm::UpdateActions()
{
    const int creditIndex = SelectedCreditIndex();
    const TCredit *credit = creditIndex >= 0 ? CreditOfItem(CreditsListView->topLevelItem(creditIndex)) : nullptr;
    auto rule = [](QAction *a, bool enabled) {
        // Pending actions keep the disabled state they got from markPending. An action without the
        // property reads as false and follows its rule.
        if (!a->property("pending").toBool()) {
            a->setEnabled(enabled);
        }
    };
    // ConcreateCreditActionUpdate, MakeCreditPaymentActionUpdate, CopyNodeActionUpdate.
    rule(ShowCreditPaymentsHistoryAction, creditIndex >= 0);
    rule(ShowCreditAction, creditIndex >= 0);
    rule(DeleteCreditAction, creditIndex >= 0);
    // The pointer is tested as well as the index, so a row without an attached credit leaves the
    // payment disabled instead of being dereferenced.
    rule(MakeCreditPaymentAction, creditIndex >= 0 && credit && !credit->IsPaidOff());
    rule(CopyNodeAction, DebtorsTreeView->currentIndex().isValid());
}

void TMainForm::SetDebtorsDataSet(TDataSet *dataSet)
{
    // Null is ignored here, so this method cannot clear the grid; detaching goes through
    // SetController(nullptr).
    if (dataSet) {
        DebtorsModel->SetDataSet(dataSet);
    }
}

// Turns the model's widths, given in characters, into pixels using the digit 0 as the measure. If
// a digit is 7 pixels wide, a 10-character column gets 10 * 7 + 8 = 78 pixels, and a column with
// no width given gets 8 * 7 = 56.
void TMainForm::applyColumnWidths()
{
    const int charWidth = DBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < DebtorsModel->columnCount(); ++i) {
        const int chars = DebtorsModel->DisplayWidth(i);
        DBGrid1->setColumnWidth(i, chars > 0 ? chars * charWidth + 8 : 8 * charWidth);
    }
}

void TMainForm::ShowCredits(const TCreditsList *credits)
{
    FillCreditsListView(credits, CreditsListView);
    // Refilling the list can change the selected row and its credit without a click from the user,
    // so the commands are worked out again.
    UpdateActions();
}

void TMainForm::ShowDebtor(const TDebtor *debtor)
{
    // Without a debtor the tree is left as it was; it is not emptied.
    if (!debtor) {
        return;
    }
    FillDebtorDetailsTree(*debtor, DebtorsTreeModel, DebtorsTreeView);
    UpdateActions();
}

void TMainForm::ShowDataBaseInfo(const QString &fileName, const TCompany *company)
{
    StatusPanel0->setText(QStringLiteral("База: %1").arg(fileName));
    // The file name is always updated, but the company panel keeps its earlier text when no
    // company is given.
    if (company) {
        StatusPanel1->setText(QStringLiteral("Фирма: %1").arg(company->CompanyName));
    }
}

void TMainForm::CopyTextToClipboard(const QString &text)
{
    // The clipboard holds Unicode text, so no keyboard layout needs switching for Russian.
    QApplication::clipboard()->setText(text);
}

void TMainForm::UpdateActionExecute()
{
    guarded([this] {
        if (m_controller) {
            m_controller->UpdateDebtors();
        }
    });
}

void TMainForm::UpdateSchedulesDelayActionExecute()
{
    guarded([this] {
        if (m_controller) {
            m_controller->UpdateSchedulesDelay();
        }
    });
}

void TMainForm::ConnectToDataBaseActionExecute()
{
    guarded([this] {
        if (m_controller) {
            // The guard object lives to the end of the block, so the whole connection attempt runs
            // within its lifetime, and it is also destroyed if an exception leaves the block.
            TSystemController::TOperationGuard busy(*m_controller);
            m_controller->ConnectToDataBase(QString());
        }
    });
}

// Copies the displayed text of the current node. It needs no controller, so it works on whatever
// the tree shows; with no current node the clipboard keeps its content.
void TMainForm::CopyNodeActionExecute()
{
    const QModelIndex index = DebtorsTreeView->currentIndex();
    if (index.isValid()) {
        CopyTextToClipboard(index.data().toString());
    }
}

void TMainForm::Label2Click()
{
    // The size is worked out again on each click, before the panel is shown, so it fits its lines
    // even if the font has changed. raise() then puts it above the grid's other child widgets,
    // which would otherwise cover it.
    LegendPanel->adjustSize();
    LegendPanel->setVisible(!LegendPanel->isVisible());
    LegendPanel->raise();
}

void TMainForm::NameFilterEditTypoStop()
{
    // While the hint is displayed the user has typed nothing, so an empty text is passed on rather
    // than the hint wording. The text is read before the guarded call and captured by value.
    const QString text = NameFilterEdit->IsInsideHintShown() ? QString() : NameFilterEdit->text();
    guarded([this, text] {
        if (m_controller) {
            m_controller->FilterDebtorsByName(text);
        }
    });
}

void TMainForm::FilterComboBoxChange()
{
    // The text is looked up instead of using currentIndex(), because the field is editable and may
    // hold words that belong to no entry. The first entry gives 0, the second gives 1, and any
    // other text gives -1, which is also passed to the controller.
    const int index = FilterComboBox->findText(FilterComboBox->currentText(), Qt::MatchExactly);
    guarded([this, index] {
        if (m_controller) {
            m_controller->FilterDebtorsByKind(index);
        }
    });
}

} // namespace quorvan
