/*
 * Drives the real designer and launcher windows with synthetic mouse, key, drop and menu actions,
 * then checks the document, the widgets and the files behind them. OpenDesigner() gives the
 * designer tests a shown window at a fixed zoom, and TPrompts stands in for dialogs: an answer or
 * file name is queued before the action that asks, and the texts shown can be read afterwards.
 * Canvas tests turn millimetres into widget pixels through the layout and ToWidget(). The preview
 * tests use TDesignPreview directly, with and without a data host. Several tests end by marking
 * the undo stack clean, so that the window is left without unsaved changes.
 */
#include "DesignCanvas.h"
#include "DesignPreview.h"
#include "DesignerFixtures.h"
#include "DesignerWindow.h"
#include "FieldList.h"
#include "LauncherWindow.h"
#include "ObjectGeometry.h"
#include "Prompts.h"
#include "PropertyEditor.h"
#include "TemplatePrinting.h"
#include "TemplateReader.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace formvane;

namespace {

// Prompts are static and outlive a single test, so they are cleared on both sides: a leftover
// answer or recorded text would otherwise change the next test.
class DesignerWindowTest : public ::testing::Test {
protected:
    void SetUp() override { TPrompts::Clear(); }
    void TearDown() override { TPrompts::Clear(); }

    // The designer on a copy of groups.frf at 100 %, laid out and shown.
    std::unique_ptr<TDesignerWindow> OpenDesigner(TemplateCopy &copy)
    {
        // The window fits the paper to its width on opening, so the zoom is set after loading and
        // showing; pixel positions would otherwise depend on the window's size. The events are
        // then processed so that geometry is settled before a test asks for coordinates. The
        // caller owns the window and must keep the template copy while it is in use.
        auto w = std::make_unique<TDesignerWindow>();
        w->Document().Load(copy.Path());
        w->show();
        w->SetZoom(1.0);
        QApplication::processEvents();
        return w;
    }

    // Sends one left-button event straight to the widget, at a position in the widget's own
    // coordinates. sendEvent() delivers before it returns, so the event may live on the stack and
    // its effect can be checked at once.
    static void Mouse(QWidget *target, QEvent::Type type, const QPointF &pos,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt separates the button that caused an event from the buttons held after it: a move has
        // no cause but the left button held, and a release has a cause but nothing held. Code that
        // tests for a drag by the held buttons relies on this.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, modifiers);
        QApplication::sendEvent(target, &event);
    }

    // Reads the model, not the screen: millimetres relative to the band. The ref must name an
    // existing object.
    static QRectF ObjectRect(TDesignerWindow &w, TObjectRef ref)
    {
        return TObjectGeometry::Rect(*w.Document().Object(ref));
    }
};

// groups.frf: the debtor text of the "ByYear" header sits at x 50 mm on a band 8 mm high.
const TObjectRef debtor{1, 1};

} // namespace

TEST_F(DesignerWindowTest, DraggingAnObjectTenMillimetresAtFullSizeMovesItTenMillimetres)
{
    struct Case {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        double dxMm;
        double expectedX;
    };
    const Case cases[] = {
        {"on the grid", Qt::NoModifier, 10.0, 60.0},
        {"a little more still snaps", Qt::NoModifier, 10.3, 60.0},
        {"free with Alt", Qt::AltModifier, 10.3, 60.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateCopy copy(QStringLiteral("groups.frf"));
        auto w = OpenDesigner(copy);
        TDesignCanvas *canvas = w->Canvas();
        ASSERT_EQ(canvas->Zoom(), 1.0);
        // At full size a millimetre on paper is a millimetre by the screen's logical resolution,
        // e.g. 96 / 25.4 ≈ 3.78 pixels at 96 dpi.
        const double ppm = canvas->PixelsPerMm();
        EXPECT_NEAR(ppm, canvas->logicalDpiX() / 25.4, 1e-9);
        // The centre is well away from the edges, so the press takes hold of the object itself.
        // ObjectRect() here is on the sheet, unlike the band-relative helper of the fixture.
        const QPointF start =
            canvas->ToWidget(w->Document().Layout().ObjectRect(w->Document().Templ(), debtor).center());
        Mouse(canvas, QEvent::MouseButtonPress, start);
        // The way is split into two moves, so that an intermediate position is also handled before
        // the release.
        Mouse(canvas, QEvent::MouseMove, start + QPointF(c.dxMm * ppm / 2, 0), c.modifiers);
        Mouse(canvas, QEvent::MouseMove, start + QPointF(c.dxMm * ppm, 0), c.modifiers);
        Mouse(canvas, QEvent::MouseButtonRelease, start + QPointF(c.dxMm * ppm, 0), c.modifiers);
        EXPECT_NEAR(ObjectRect(*w, debtor).x(), c.expectedX, 1e-9);
        EXPECT_EQ(ObjectRect(*w, debtor).y(), 1.0);
        EXPECT_EQ(w->Document().UndoStack()->count(), 1); // the whole drag is one step
        EXPECT_TRUE(w->isWindowModified());
        w->Document().UndoStack()->undo();
        EXPECT_EQ(ObjectRect(*w, debtor).x(), 50.0);
        // The redo makes the document modified again, so close() will ask; the answer has to be
        // waiting by then.
        TPrompts::SetNextAnswer(QMessageBox::Discard);
        w->Document().UndoStack()->redo();
        w->close();
    }
}

// Four keys, four steps: Right moves by the grid to 52.5, Ctrl+Left by a fine 0.1 mm to 52.4,
// Shift+Right widens 40 to 42.5, and Down moves as far as the band allows.
TEST_F(DesignerWindowTest, ArrowKeysMoveByTheGridAndShiftResizes)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    auto w = OpenDesigner(copy);
    w->Document().SetGrid(2.5);
    w->Document().Select({debtor});
    w->Canvas()->setFocus();
    QTest::keyClick(w->Canvas(), Qt::Key_Right);
    EXPECT_EQ(ObjectRect(*w, debtor).x(), 52.5);
    QTest::keyClick(w->Canvas(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_NEAR(ObjectRect(*w, debtor).x(), 52.4, 1e-9);
    QTest::keyClick(w->Canvas(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(ObjectRect(*w, debtor).width(), 42.5);
    QTest::keyClick(w->Canvas(), Qt::Key_Down); // the band's bottom is 1 mm away: no room for a step
    // A full step would give y 3.5, but a text 6 mm high on a band of 8 mm stops at 2; the
    // shortened move is still a step of its own.
    EXPECT_EQ(ObjectRect(*w, debtor).y(), 2.0);
    EXPECT_EQ(w->Document().UndoStack()->count(), 4);
    // The menu names the step in small letters after the verb, as Russian is written.
    EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("UndoAction"))->text(), QStringLiteral("&Отменить перемещение"));
    // The redo entry gets its name only after an undo. Redoing afterwards puts the document back
    // before it is marked clean.
    w->Document().UndoStack()->undo();
    EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("RedoAction"))->text(), QStringLiteral("&Повторить перемещение"));
    w->Document().UndoStack()->redo();
    w->Document().UndoStack()->setClean();
}

// Goes through the three answers: Cancel keeps the window open, Discard closes it and leaves the
// file alone, Save writes the file and closes.
TEST_F(DesignerWindowTest, ClosingWithUnsavedChangesAsks)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    const QByteArray original = copy.Bytes();
    auto w = OpenDesigner(copy);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("groups.frf[*] — Formvane"));
    w->Document().Select({debtor});
    w->DeleteAction->trigger();
    ASSERT_TRUE(w->isWindowModified());

    TPrompts::SetNextAnswer(QMessageBox::Cancel);
    // close() returns false when the window refuses, which is how Cancel is seen from outside.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(TPrompts::ShownTexts(), QStringList{QStringLiteral("Отчёт «groups.frf» изменён. Сохранить изменения?")});

    TPrompts::SetNextAnswer(QMessageBox::Discard);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(copy.Bytes(), original);

    // The discarded deletion never reached the file, so the second window starts with both texts
    // again.
    auto again = OpenDesigner(copy);
    again->Document().Select({debtor});
    again->DeleteAction->trigger();
    TPrompts::SetNextAnswer(QMessageBox::Save);
    EXPECT_TRUE(again->close());
    // A closed window is hidden, not destroyed, since the unique_ptr still owns it; its document
    // can therefore be compared with the file.
    EXPECT_EQ(report::TTemplateReader::Load(copy.Path()), again->Document().Templ());
    EXPECT_EQ(report::TTemplateReader::Load(copy.Path()).Bands().at(1).Objects().size(), 1);
}

TEST_F(DesignerWindowTest, ThePropertyPanelRefusesABadValueWithItsMessage)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    auto w = OpenDesigner(copy);
    w->Document().Select({debtor});
    QApplication::processEvents();
    TPropertyEditor *panel = w->PropertyEditor();
    const int row = panel->RowOf(QStringLiteral("width"));
    // A missing property must stop the test here: item() gives null for a negative row and is
    // dereferenced below.
    ASSERT_GE(row, 0);
    EXPECT_EQ(panel->Table()->item(row, 0)->text(), QStringLiteral("Ширина, мм"));

    // Setting the cell's text checks the value at once and shows the message, so the answer must
    // be queued first.
    TPrompts::SetNextAnswer(QMessageBox::Ok);
    panel->Table()->item(row, 1)->setText(QStringLiteral("сорок"));
    ASSERT_EQ(TPrompts::ShownTexts().size(), 1);
    EXPECT_TRUE(TPrompts::ShownTexts().first().contains(QStringLiteral("ожидается число с точкой")))
        << TPrompts::ShownTexts().first().toStdString();
    QApplication::processEvents();
    // The refused text is replaced by the value from the document once events have run.
    EXPECT_EQ(panel->Table()->item(row, 1)->text(), QStringLiteral("40"));

    panel->Table()->item(row, 1)->setText(QStringLiteral("45.5"));
    EXPECT_EQ(ObjectRect(*w, debtor).width(), 45.5);
    // The undo changes the document behind the panel's back; the cell has to follow it.
    w->Document().UndoStack()->undo();
    QApplication::processEvents();
    EXPECT_EQ(panel->Table()->item(row, 1)->text(), QStringLiteral("40"));
}

// Groups are looked up by their visible titles, so renaming one in the list breaks these
// expectations.
TEST_F(DesignerWindowTest, FieldListOffersCatalogueTotalsAndBuiltIns)
{
    TemplateCopy copy(QStringLiteral("schedule.frf"));
    auto w = OpenDesigner(copy);
    TFieldList *list = w->FieldList();
    EXPECT_EQ(list->NamesIn(QStringLiteral("Данные отчёта")).size(), 6);
    EXPECT_EQ(list->NamesIn(QStringLiteral("Итоги")), QStringList{QStringLiteral("PaymentsTotal")});
    EXPECT_TRUE(list->NamesIn(QStringLiteral("Системные")).contains(QStringLiteral("PageNofM")));
    // A template the catalogue does not know still lists the names it uses.
    w->Document().NewReport();
    w->Document().AddBand(report::TBand::Type::Summary);
    // A new report has no bands, so the summary just added is band 0. The text holds an
    // expression: its two names are listed separately, and the quoted space between them is not
    // taken for a field.
    w->Document().AddField(0, {0, 0}, QStringLiteral("Surname & \" \" & Name"));
    EXPECT_EQ(list->NamesIn(QStringLiteral("Используются в шаблоне")),
              (QStringList{QStringLiteral("Surname"), QStringLiteral("Name")}));
    w->Document().UndoStack()->setClean();
}

TEST_F(DesignerWindowTest, PreviewWithoutDataShowsTheFieldsByName)
{
    TemplateCopy copy(QStringLiteral("schedule.frf"));
    // Without a host the preview has no data, but the report can still be prepared, with field
    // names standing for values.
    TDesignPreview preview(copy.document.Templ(), copy.Path(), nullptr);
    EXPECT_FALSE(preview.HasData());
    const report::TPreparedReport &r = preview.Report().Prepare();
    QStringList texts;
    for (const report::TDrawItem &it : r.pages.first().items) {
        if (it.type == report::TDrawItem::Type::Text) {
            texts << it.text;
        }
    }
    // The data band prints once; money-formatted fields print their names, not 0,00.
    for (const char *expected : {"[PaymentDate]", "[PayingOff]", "[PaymentsTotal]", "Страница 1 из 1"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected)))
            << expected << " in " << texts.join(QLatin1Char('|')).toStdString();
    }
    // A field inside a longer text is replaced in place, and the words around it stay.
    EXPECT_TRUE(texts.contains(QStringLiteral("График платежей по кредиту № [CreditID]")));
}

TEST_F(DesignerWindowTest, LauncherChoosesATemplateAndOpensTheDesigner)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    TLauncherWindow launcher;
    EXPECT_EQ(launcher.windowTitle(), QStringLiteral("Редактирование отчётов"));
    EXPECT_EQ(launcher.ReportEdit->accessibleName(), QStringLiteral("Отчет:"));

    // The queued name is what the file dialog will return; an empty one means that the user
    // cancelled.
    TPrompts::SetNextFileName(copy.Path());
    launcher.OpenReportAction->trigger();
    // The edit line shows the path with the platform's separators, while the document below keeps
    // the form with forward slashes.
    EXPECT_EQ(launcher.ChosenTemplate(), QDir::toNativeSeparators(copy.Path()));
    TPrompts::SetNextFileName(QString()); // Cancel keeps the earlier choice
    launcher.OpenReportAction->trigger();
    EXPECT_EQ(launcher.ChosenTemplate(), QDir::toNativeSeparators(copy.Path()));

    launcher.DesignAction->trigger();
    ASSERT_NE(launcher.Designer(), nullptr);
    EXPECT_EQ(launcher.Designer()->Document().FilePath(), copy.Path());
    EXPECT_TRUE(launcher.Designer()->windowTitle().startsWith(QStringLiteral("groups.frf")));
    launcher.Designer()->close();
    // A window that deletes itself on closing does so through a posted event. No event loop is
    // running here, so the event is delivered by hand before the launcher is asked again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(launcher.Designer(), nullptr);
}

TEST_F(DesignerWindowTest, LauncherRefusesAnUnreadableFileAndStartsANewReportWithoutOne)
{
    QTemporaryDir dir;
    TLauncherWindow launcher;
    // The folder is new and empty, so the name cannot exist. The launcher has to report this
    // itself, as no file dialog has checked the typed path.
    launcher.ReportEdit->setText(dir.filePath(QStringLiteral("нет такого.frf"))); // typed by hand
    TPrompts::SetNextAnswer(QMessageBox::Ok);
    launcher.DesignAction->trigger();
    EXPECT_EQ(launcher.Designer(), nullptr);
    ASSERT_EQ(TPrompts::ShownTexts().size(), 1);
    EXPECT_TRUE(TPrompts::ShownTexts().first().contains(QStringLiteral("не найден")))
        << TPrompts::ShownTexts().first().toStdString();

    // An empty line is not an error: it means a new report, shown under a default name.
    launcher.ReportEdit->clear();
    launcher.DesignAction->trigger();
    ASSERT_NE(launcher.Designer(), nullptr);
    TDesignerWindow *designer = launcher.Designer();
    EXPECT_EQ(designer->Document().Templ(), report::TReportTemplate());
    EXPECT_TRUE(designer->windowTitle().startsWith(QStringLiteral("Новый отчёт.frf")));
    // Saving a new report asks for its file name; the launcher then shows that file.
    designer->Document().AddBand(report::TBand::Type::ReportTitle);
    const QString target = dir.filePath(QStringLiteral("Новый.frf"));
    TPrompts::SetNextFileName(target);
    designer->SaveAction->trigger();
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(designer->isWindowModified());
    // Nothing is unsaved any more, so closing asks no question and no answer is queued.
    designer->close();
    EXPECT_EQ(launcher.ChosenTemplate(), QDir::toNativeSeparators(target));
}

TEST_F(DesignerWindowTest, BandEdgesCaptionsAndRubberBandThroughTheMouse)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    auto w = OpenDesigner(copy);
    TDesignCanvas *canvas = w->Canvas();
    TDesignDocument &doc = w->Document();
    const double ppm = canvas->PixelsPerMm();
    // This layout is from before the height drag. It stays usable below because growing band 3
    // moves only what lies under it: the top of band 3 and the caption of band 2 remain where they
    // were.
    const TDesignLayout layout = doc.Layout();
    const QRectF rows = layout.BandRect(3); // 6 mm high, objects up to 100 mm of its 125.5

    // The lower edge of a band drags its height, on the grid.
    const QPointF edge = canvas->ToWidget(QPointF(rows.left() + 110, rows.bottom()));
    Mouse(canvas, QEvent::MouseButtonPress, edge);
    Mouse(canvas, QEvent::MouseMove, edge + QPointF(0, 5.2 * ppm));
    Mouse(canvas, QEvent::MouseButtonRelease, edge + QPointF(0, 5.2 * ppm));
    EXPECT_EQ(doc.Templ().Bands().at(3).Height(), 11.0);

    // A frame drawn from an empty spot picks what it touches; Shift+click adds one more.
    const QPointF empty = canvas->ToWidget(QPointF(rows.left() + 115, rows.top() + 2));
    Mouse(canvas, QEvent::MouseButtonPress, empty);
    Mouse(canvas, QEvent::MouseMove, empty - QPointF(20 * ppm, 0));
    Mouse(canvas, QEvent::MouseButtonRelease, empty - QPointF(20 * ppm, 0));
    EXPECT_EQ(doc.Selection(), (QList<TObjectRef>{{3, 1}}));
    const QPointF first = canvas->ToWidget(QPointF(rows.left() + 10, rows.top() + 2));
    Mouse(canvas, QEvent::MouseButtonPress, first, Qt::ShiftModifier);
    Mouse(canvas, QEvent::MouseButtonRelease, first, Qt::ShiftModifier);
    // The object added with Shift comes last, so {3, 1} remains the first selected, the one that
    // alignment follows. Two selected objects also enable the align command.
    EXPECT_EQ(doc.Selection(), (QList<TObjectRef>{{3, 1}, {3, 0}}));
    EXPECT_TRUE(w->AlignLeftAction->isEnabled());

    // A band's caption shows the band's properties.
    const QPointF caption = canvas->ToWidget(QPointF(rows.left() + 50, layout.StripOf(2)->captionTop + 1));
    Mouse(canvas, QEvent::MouseButtonPress, caption);
    Mouse(canvas, QEvent::MouseButtonRelease, caption);
    EXPECT_TRUE(doc.Selection().isEmpty());
    // A caption click drops the object selection and makes the band the edit target; -1 says that
    // no object is meant.
    EXPECT_EQ(doc.EditTarget(), (TEditTarget{TEditTarget::Kind::Band, 2, -1}));
    doc.UndoStack()->setClean();
}

TEST_F(DesignerWindowTest, AFieldDroppedOnABandBecomesAText)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    auto w = OpenDesigner(copy);
    TDesignCanvas *canvas = w->Canvas();
    const QRectF footer = w->Document().Layout().BandRect(5);
    QMimeData data;
    // The dragged data is just the field's name under the canvas's own type; the brackets are
    // added when the text is made.
    data.setData(QString::fromLatin1(TDesignCanvas::FieldMime), QByteArrayLiteral("Debtor"));
    const QPointF at = canvas->ToWidget(footer.topLeft() + QPointF(20.2, 0.9));
    // As a drag from the list arrives: entering first makes the canvas the drop's target.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    ASSERT_EQ(w->Document().Templ().Bands().at(5).Objects().size(), 1);
    EXPECT_EQ(w->Document().Object({5, 0})->Text(QStringLiteral("text")), QStringLiteral("[Debtor]"));
    // x 20.2 snaps to 20. y 0.9 would round to 1, but the new text is 5 mm high, as is the band,
    // so 0 is the only place where it fits.
    EXPECT_EQ(ObjectRect(*w, {5, 0}).topLeft(), QPointF(20, 0)); // on the grid, inside the 5 mm band
    w->Document().UndoStack()->setClean();
}

TEST_F(DesignerWindowTest, TextsOfSeveralLinesAndTotalsAreEditedInThePanel)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    auto w = OpenDesigner(copy);
    TPropertyEditor *panel = w->PropertyEditor();
    w->Document().Select({{6, 0}});
    QApplication::processEvents();
    // Multi-line text has an editor widget in the cell instead of a plain item. The cast gives
    // null both for a missing row and for another kind of widget.
    auto *text = qobject_cast<QPlainTextEdit *>(panel->Table()->cellWidget(panel->RowOf(QStringLiteral("text")), 1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Платежи по группам"));
    text->setPlainText(QStringLiteral("Платежи\nпо группам"));
    // The edited text is stored when the editor loses focus. Sending the event directly keeps the
    // test independent of which window is really active.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(text, &out);
    EXPECT_EQ(w->Document().Object({6, 0})->Text(QStringLiteral("text")), QStringLiteral("Платежи\nпо группам"));

    // A click on a total in the field list shows the total's properties.
    QTreeWidgetItem *paid =
        w->FieldList()->findItems(QStringLiteral("Paid"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(paid, nullptr);
    emit w->FieldList()->itemClicked(paid, 0);
    QApplication::processEvents();
    // For a total the last number is its index in the report, and the band is -1.
    EXPECT_EQ(w->Document().EditTarget(), (TEditTarget{TEditTarget::Kind::Total, -1, 0}));
    EXPECT_EQ(panel->Table()->item(panel->RowOf(QStringLiteral("value")), 1)->text(), QStringLiteral("[PaymentSum]"));
    w->Document().UndoStack()->setClean();
}

// The seam a host with real data would fill: the preview uses what it gives, and only that.
TEST_F(DesignerWindowTest, PreviewTakesDataFromTheHostWhenThereIsOne)
{
    class OneCredit : public IPreviewData {
    public:
        bool Attach(const QString &templatePath, report::TReport &report) override
        {
            // The path is kept to show that the preview passes on the template's own path.
            asked = templatePath;
            // Values follow the order of the columns in rows. Money counts in ten-thousandths, so
            // 12345000 is 1234.50; a date without a time means midnight.
            rows.AddRow(
                {report::TValue::DateTime(QDateTime(QDate(2009, 5, 20), QTime())), report::TValue::Money(12345000)});
            // The report gets a pointer and reads it later, in Prepare(). The rows are a member,
            // and the host is declared before the preview, so they outlive it.
            report.SetDataSource(&rows);
            report.SetValueCallback([](const QString &name, report::TValue &v) {
                if (name != QLatin1String("CreditID")) {
                    // Returning false leaves the name unanswered by the host; only CreditID gets a
                    // value here.
                    return false;
                }
                v = report::TValue::Integer(42);
                return true;
            });
            // True tells the preview that data is attached, which HasData() then reports.
            return true;
        }
        QString asked;
        report::TListDataSource rows{{QStringLiteral("PaymentDate"), QStringLiteral("MustBePaymentSum")}};
    } host;
    TemplateCopy copy(QStringLiteral("schedule.frf"));
    TDesignPreview preview(copy.document.Templ(), copy.Path(), &host);
    EXPECT_TRUE(preview.HasData());
    EXPECT_EQ(host.asked, copy.Path());
    const report::TPreparedReport &r = preview.Report().Prepare();
    QStringList texts;
    for (const report::TDrawItem &it : r.pages.first().items) {
        if (it.type == report::TDrawItem::Type::Text) {
            texts << it.text;
        }
    }
    for (const char *expected : {"График платежей по кредиту № 42", "20.05.2009", "1 234,50"}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected)))
            << expected << " in " << texts.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(DesignerWindowTest, TheGridChosenInTheMenuIsKeptForTheNextWindow)
{
    // The settings are shared by the tests of one run. The key is removed at the start so that the
    // default applies, and at the end so that later windows do not inherit 2.5.
    QSettings().remove(QStringLiteral("designer/grid"));
    TemplateCopy copy(QStringLiteral("groups.frf"));
    {
        auto w = OpenDesigner(copy);
        EXPECT_EQ(w->Document().Grid(), 1.0); // the default
        w->findChild<QAction *>(QStringLiteral("Grid25Action"))->trigger();
        EXPECT_EQ(w->Document().Grid(), 2.5);
    }
    // The first window is gone by now, so the grid can only have come from the settings.
    auto next = OpenDesigner(copy);
    EXPECT_EQ(next->Document().Grid(), 2.5);
    EXPECT_TRUE(next->findChild<QAction *>(QStringLiteral("Grid25Action"))->isChecked());
    QSettings().remove(QStringLiteral("designer/grid"));
}

TEST_F(DesignerWindowTest, OpensWithThePaperFittingTheViewsWidth)
{
    TemplateCopy copy(QStringLiteral("payments.frf")); // landscape
    // Built by hand because OpenDesigner() forces the zoom to 1.0, which would hide the fit being
    // tested.
    TDesignerWindow w;
    w.resize(1100, 700);
    w.show();
    w.Document().Load(copy.Path());
    QApplication::processEvents();
    const int view = w.ScrollArea()->viewport()->width();
    EXPECT_DOUBLE_EQ(w.Canvas()->Zoom(), w.Canvas()->FitWidthZoom(view));
    EXPECT_LE(w.Canvas()->width(), view);
    // The canvas may fall up to two pixels short of the view, which leaves room for rounding, but
    // must not exceed it.
    EXPECT_GE(w.Canvas()->width(), view - 2);
    w.SetZoom(1.5);
    // Resetting the orientation turns the landscape page, so its width changes while the zoom is
    // the user's own.
    w.Document().SetProperty({TEditTarget::Kind::Page, -1, -1}, QStringLiteral("orientation"), QString());
    EXPECT_EQ(w.Canvas()->Zoom(), 1.5); // a chosen zoom stays when the paper turns
    w.ZoomFitWidthAction->trigger();
    EXPECT_LE(w.Canvas()->width(), view);
    w.Document().UndoStack()->setClean();
}
