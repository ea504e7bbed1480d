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

class DesignerWindowTest : public ::testing::Test {
protected:
    void SetUp() override { TPrompts::clear(); }
    void TearDown() override { TPrompts::clear(); }

    // The designer on a copy of groups.frf at 100 %, laid out and shown.
    std::unique_ptr<TDesignerWindow> openDesigner(TemplateCopy &copy)
    {
        auto w = std::make_unique<TDesignerWindow>();
        w->document().load(copy.path());
        w->show();
        w->setZoom(1.0);
        QApplication::processEvents();
        return w;
    }

    static void mouse(QWidget *target, QEvent::Type type, const QPointF &pos,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, modifiers);
        QApplication::sendEvent(target, &event);
    }

    static QRectF objectRect(TDesignerWindow &w, TObjectRef ref)
    {
        return TObjectGeometry::rect(*w.document().object(ref));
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
        auto w = openDesigner(copy);
        TDesignCanvas *canvas = w->canvas();
        ASSERT_EQ(canvas->zoom(), 1.0);
        const double ppm = canvas->pixelsPerMm();
        EXPECT_NEAR(ppm, canvas->logicalDpiX() / 25.4, 1e-9);
        const QPointF start =
            canvas->toWidget(w->document().layout().objectRect(w->document().templ(), debtor).center());
        mouse(canvas, QEvent::MouseButtonPress, start);
        mouse(canvas, QEvent::MouseMove, start + QPointF(c.dxMm * ppm / 2, 0), c.modifiers);
        mouse(canvas, QEvent::MouseMove, start + QPointF(c.dxMm * ppm, 0), c.modifiers);
        mouse(canvas, QEvent::MouseButtonRelease, start + QPointF(c.dxMm * ppm, 0), c.modifiers);
        EXPECT_NEAR(objectRect(*w, debtor).x(), c.expectedX, 1e-9);
        EXPECT_EQ(objectRect(*w, debtor).y(), 1.0);
        EXPECT_EQ(w->document().undoStack()->count(), 1); // the whole drag is one step
        EXPECT_TRUE(w->isWindowModified());
        w->document().undoStack()->undo();
        EXPECT_EQ(objectRect(*w, debtor).x(), 50.0);
        TPrompts::setNextAnswer(QMessageBox::Discard);
        w->document().undoStack()->redo();
        w->close();
    }
}

TEST_F(DesignerWindowTest, ArrowKeysMoveByTheGridAndShiftResizes)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    auto w = openDesigner(copy);
    w->document().setGrid(2.5);
    w->document().select({debtor});
    w->canvas()->setFocus();
    QTest::keyClick(w->canvas(), Qt::Key_Right);
    EXPECT_EQ(objectRect(*w, debtor).x(), 52.5);
    QTest::keyClick(w->canvas(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_NEAR(objectRect(*w, debtor).x(), 52.4, 1e-9);
    QTest::keyClick(w->canvas(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(objectRect(*w, debtor).width(), 42.5);
    QTest::keyClick(w->canvas(), Qt::Key_Down); // the band's bottom is 1 mm away: no room for a step
    EXPECT_EQ(objectRect(*w, debtor).y(), 2.0);
    EXPECT_EQ(w->document().undoStack()->count(), 4);
    // The menu names the step in small letters after the verb, as Russian is written.
    EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("UndoAction"))->text(), QStringLiteral("&Отменить перемещение"));
    w->document().undoStack()->undo();
    EXPECT_EQ(w->findChild<QAction *>(QStringLiteral("RedoAction"))->text(), QStringLiteral("&Повторить перемещение"));
    w->document().undoStack()->redo();
    w->document().undoStack()->setClean();
}

TEST_F(DesignerWindowTest, ClosingWithUnsavedChangesAsks)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    const QByteArray original = copy.bytes();
    auto w = openDesigner(copy);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("groups.frf[*] — Formvane"));
    w->document().select({debtor});
    w->DeleteAction->trigger();
    ASSERT_TRUE(w->isWindowModified());

    TPrompts::setNextAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(TPrompts::shownTexts(), QStringList{QStringLiteral("Отчёт «groups.frf» изменён. Сохранить изменения?")});

    TPrompts::setNextAnswer(QMessageBox::Discard);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(copy.bytes(), original);

    auto again = openDesigner(copy);
    again->document().select({debtor});
    again->DeleteAction->trigger();
    TPrompts::setNextAnswer(QMessageBox::Save);
    EXPECT_TRUE(again->close());
    EXPECT_EQ(report::TTemplateReader::load(copy.path()), again->document().templ());
    EXPECT_EQ(report::TTemplateReader::load(copy.path()).bands().at(1).objects().size(), 1);
}

TEST_F(DesignerWindowTest, ThePropertyPanelRefusesABadValueWithItsMessage)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    auto w = openDesigner(copy);
    w->document().select({debtor});
    QApplication::processEvents();
    TPropertyEditor *panel = w->propertyEditor();
    const int row = panel->rowOf(QStringLiteral("width"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(panel->table()->item(row, 0)->text(), QStringLiteral("Ширина, мм"));

    TPrompts::setNextAnswer(QMessageBox::Ok);
    panel->table()->item(row, 1)->setText(QStringLiteral("сорок"));
    ASSERT_EQ(TPrompts::shownTexts().size(), 1);
    EXPECT_TRUE(TPrompts::shownTexts().first().contains(QStringLiteral("ожидается число с точкой")))
        << TPrompts::shownTexts().first().toStdString();
    QApplication::processEvents();
    EXPECT_EQ(panel->table()->item(row, 1)->text(), QStringLiteral("40"));

    panel->table()->item(row, 1)->setText(QStringLiteral("45.5"));
    EXPECT_EQ(objectRect(*w, debtor).width(), 45.5);
    w->document().undoStack()->undo();
    QApplication::processEvents();
    EXPECT_EQ(panel->table()->item(row, 1)->text(), QStringLiteral("40"));
}

TEST_F(DesignerWindowTest, FieldListOffersCatalogueTotalsAndBuiltIns)
{
    TemplateCopy copy(QStringLiteral("schedule.frf"));
    auto w = openDesigner(copy);
    TFieldList *list = w->fieldList();
    EXPECT_EQ(list->namesIn(QStringLiteral("Данные отчёта")).size(), 6);
    EXPECT_EQ(list->namesIn(QStringLiteral("Итоги")), QStringList{QStringLiteral("PaymentsTotal")});
    EXPECT_TRUE(list->namesIn(QStringLiteral("Системные")).contains(QStringLiteral("PageNofM")));
    // A template the catalogue does not know still lists the names it uses.
    w->document().newReport();
    w->document().addBand(report::TBand::Type::Summary);
    w->document().addField(0, {0, 0}, QStringLiteral("Surname & \" \" & Name"));
    EXPECT_EQ(list->namesIn(QStringLiteral("Используются в шаблоне")),
              (QStringList{QStringLiteral("Surname"), QStringLiteral("Name")}));
    w->document().undoStack()->setClean();
}

TEST_F(DesignerWindowTest, PreviewWithoutDataShowsTheFieldsByName)
{
    TemplateCopy copy(QStringLiteral("schedule.frf"));
    TDesignPreview preview(copy.document.templ(), copy.path(), nullptr);
    EXPECT_FALSE(preview.hasData());
    const report::TPreparedReport &r = preview.report().prepare();
    QStringList texts;
    for (const report::TDrawItem &it : r.pages.first().items)
        if (it.type == report::TDrawItem::Type::Text)
            texts << it.text;
    // The data band prints once; money-formatted fields print their names, not 0,00.
    for (const char *expected : {"[PaymentDate]", "[PayingOff]", "[PaymentsTotal]", "Страница 1 из 1"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected)))
            << expected << " in " << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("График платежей по кредиту № [CreditID]")));
}

TEST_F(DesignerWindowTest, LauncherChoosesATemplateAndOpensTheDesigner)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    TLauncherWindow launcher;
    EXPECT_EQ(launcher.windowTitle(), QStringLiteral("Редактирование отчётов"));
    EXPECT_EQ(launcher.ReportEdit->accessibleName(), QStringLiteral("Отчет:"));

    TPrompts::setNextFileName(copy.path());
    launcher.OpenReportAction->trigger();
    EXPECT_EQ(launcher.chosenTemplate(), QDir::toNativeSeparators(copy.path()));
    TPrompts::setNextFileName(QString()); // Cancel keeps the earlier choice
    launcher.OpenReportAction->trigger();
    EXPECT_EQ(launcher.chosenTemplate(), QDir::toNativeSeparators(copy.path()));

    launcher.DesignAction->trigger();
    ASSERT_NE(launcher.designer(), nullptr);
    EXPECT_EQ(launcher.designer()->document().filePath(), copy.path());
    EXPECT_TRUE(launcher.designer()->windowTitle().startsWith(QStringLiteral("groups.frf")));
    launcher.designer()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(launcher.designer(), nullptr);
}

TEST_F(DesignerWindowTest, LauncherRefusesAnUnreadableFileAndStartsANewReportWithoutOne)
{
    QTemporaryDir dir;
    TLauncherWindow launcher;
    launcher.ReportEdit->setText(dir.filePath(QStringLiteral("нет такого.frf"))); // typed by hand
    TPrompts::setNextAnswer(QMessageBox::Ok);
    launcher.DesignAction->trigger();
    EXPECT_EQ(launcher.designer(), nullptr);
    ASSERT_EQ(TPrompts::shownTexts().size(), 1);
    EXPECT_TRUE(TPrompts::shownTexts().first().contains(QStringLiteral("не найден")))
        << TPrompts::shownTexts().first().toStdString();

    launcher.ReportEdit->clear();
    launcher.DesignAction->trigger();
    ASSERT_NE(launcher.designer(), nullptr);
    TDesignerWindow *designer = launcher.designer();
    EXPECT_EQ(designer->document().templ(), report::TReportTemplate());
    EXPECT_TRUE(designer->windowTitle().startsWith(QStringLiteral("Новый отчёт.frf")));
    // Saving a new report asks for its file name; the launcher then shows that file.
    designer->document().addBand(report::TBand::Type::ReportTitle);
    const QString target = dir.filePath(QStringLiteral("Новый.frf"));
    TPrompts::setNextFileName(target);
    designer->SaveAction->trigger();
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(designer->isWindowModified());
    designer->close();
    EXPECT_EQ(launcher.chosenTemplate(), QDir::toNativeSeparators(target));
}

TEST_F(DesignerWindowTest, BandEdgesCaptionsAndRubberBandThroughTheMouse)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    auto w = openDesigner(copy);
    TDesignCanvas *canvas = w->canvas();
    TDesignDocument &doc = w->document();
    const double ppm = canvas->pixelsPerMm();
    const TDesignLayout layout = doc.layout();
    const QRectF rows = layout.bandRect(3); // 6 mm high, objects up to 100 mm of its 125.5

    // The lower edge of a band drags its height, on the grid.
    const QPointF edge = canvas->toWidget(QPointF(rows.left() + 110, rows.bottom()));
    mouse(canvas, QEvent::MouseButtonPress, edge);
    mouse(canvas, QEvent::MouseMove, edge + QPointF(0, 5.2 * ppm));
    mouse(canvas, QEvent::MouseButtonRelease, edge + QPointF(0, 5.2 * ppm));
    EXPECT_EQ(doc.templ().bands().at(3).height(), 11.0);

    // A frame drawn from an empty spot picks what it touches; Shift+click adds one more.
    const QPointF empty = canvas->toWidget(QPointF(rows.left() + 115, rows.top() + 2));
    mouse(canvas, QEvent::MouseButtonPress, empty);
    mouse(canvas, QEvent::MouseMove, empty - QPointF(20 * ppm, 0));
    mouse(canvas, QEvent::MouseButtonRelease, empty - QPointF(20 * ppm, 0));
    EXPECT_EQ(doc.selection(), (QList<TObjectRef>{{3, 1}}));
    const QPointF first = canvas->toWidget(QPointF(rows.left() + 10, rows.top() + 2));
    mouse(canvas, QEvent::MouseButtonPress, first, Qt::ShiftModifier);
    mouse(canvas, QEvent::MouseButtonRelease, first, Qt::ShiftModifier);
    EXPECT_EQ(doc.selection(), (QList<TObjectRef>{{3, 1}, {3, 0}}));
    EXPECT_TRUE(w->AlignLeftAction->isEnabled());

    // A band's caption shows the band's properties.
    const QPointF caption = canvas->toWidget(QPointF(rows.left() + 50, layout.stripOf(2)->captionTop + 1));
    mouse(canvas, QEvent::MouseButtonPress, caption);
    mouse(canvas, QEvent::MouseButtonRelease, caption);
    EXPECT_TRUE(doc.selection().isEmpty());
    EXPECT_EQ(doc.editTarget(), (TEditTarget{TEditTarget::Kind::Band, 2, -1}));
    doc.undoStack()->setClean();
}

TEST_F(DesignerWindowTest, AFieldDroppedOnABandBecomesAText)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    auto w = openDesigner(copy);
    TDesignCanvas *canvas = w->canvas();
    const QRectF footer = w->document().layout().bandRect(5);
    QMimeData data;
    data.setData(QString::fromLatin1(TDesignCanvas::FieldMime), QByteArrayLiteral("Debtor"));
    const QPointF at = canvas->toWidget(footer.topLeft() + QPointF(20.2, 0.9));
    // As a drag from the list arrives: entering first makes the canvas the drop's target.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    ASSERT_EQ(w->document().templ().bands().at(5).objects().size(), 1);
    EXPECT_EQ(w->document().object({5, 0})->text(QStringLiteral("text")), QStringLiteral("[Debtor]"));
    EXPECT_EQ(objectRect(*w, {5, 0}).topLeft(), QPointF(20, 0)); // on the grid, inside the 5 mm band
    w->document().undoStack()->setClean();
}

TEST_F(DesignerWindowTest, TextsOfSeveralLinesAndTotalsAreEditedInThePanel)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    auto w = openDesigner(copy);
    TPropertyEditor *panel = w->propertyEditor();
    w->document().select({{6, 0}});
    QApplication::processEvents();
    auto *text = qobject_cast<QPlainTextEdit *>(panel->table()->cellWidget(panel->rowOf(QStringLiteral("text")), 1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Платежи по группам"));
    text->setPlainText(QStringLiteral("Платежи\nпо группам"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(text, &out);
    EXPECT_EQ(w->document().object({6, 0})->text(QStringLiteral("text")), QStringLiteral("Платежи\nпо группам"));

    // A click on a total in the field list shows the total's properties.
    QTreeWidgetItem *paid =
        w->fieldList()->findItems(QStringLiteral("Paid"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(paid, nullptr);
    emit w->fieldList()->itemClicked(paid, 0);
    QApplication::processEvents();
    EXPECT_EQ(w->document().editTarget(), (TEditTarget{TEditTarget::Kind::Total, -1, 0}));
    EXPECT_EQ(panel->table()->item(panel->rowOf(QStringLiteral("value")), 1)->text(), QStringLiteral("[PaymentSum]"));
    w->document().undoStack()->setClean();
}

// The seam a host with real data would fill: the preview uses what it gives, and only that.
TEST_F(DesignerWindowTest, PreviewTakesDataFromTheHostWhenThereIsOne)
{
    class OneCredit : public IPreviewData {
    public:
        bool attach(const QString &templatePath, report::TReport &report) override
        {
            asked = templatePath;
            rows.addRow(
                {report::TValue::dateTime(QDateTime(QDate(2009, 5, 20), QTime())), report::TValue::money(12345000)});
            report.setDataSource(&rows);
            report.setValueCallback([](const QString &name, report::TValue &v) {
                if (name != QLatin1String("CreditID"))
                    return false;
                v = report::TValue::integer(42);
                return true;
            });
            return true;
        }
        QString asked;
        report::TListDataSource rows{{QStringLiteral("PaymentDate"), QStringLiteral("MustBePaymentSum")}};
    } host;
    TemplateCopy copy(QStringLiteral("schedule.frf"));
    TDesignPreview preview(copy.document.templ(), copy.path(), &host);
    EXPECT_TRUE(preview.hasData());
    EXPECT_EQ(host.asked, copy.path());
    const report::TPreparedReport &r = preview.report().prepare();
    QStringList texts;
    for (const report::TDrawItem &it : r.pages.first().items)
        if (it.type == report::TDrawItem::Type::Text)
            texts << it.text;
    for (const char *expected : {"График платежей по кредиту № 42", "20.05.2009", "1 234,50"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected)))
            << expected << " in " << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(DesignerWindowTest, TheGridChosenInTheMenuIsKeptForTheNextWindow)
{
    QSettings().remove(QStringLiteral("designer/grid"));
    TemplateCopy copy(QStringLiteral("groups.frf"));
    {
        auto w = openDesigner(copy);
        EXPECT_EQ(w->document().grid(), 1.0); // the default
        w->findChild<QAction *>(QStringLiteral("Grid25Action"))->trigger();
        EXPECT_EQ(w->document().grid(), 2.5);
    }
    auto next = openDesigner(copy);
    EXPECT_EQ(next->document().grid(), 2.5);
    EXPECT_TRUE(next->findChild<QAction *>(QStringLiteral("Grid25Action"))->isChecked());
    QSettings().remove(QStringLiteral("designer/grid"));
}

TEST_F(DesignerWindowTest, OpensWithThePaperFittingTheViewsWidth)
{
    TemplateCopy copy(QStringLiteral("payments.frf")); // landscape
    TDesignerWindow w;
    w.resize(1100, 700);
    w.show();
    w.document().load(copy.path());
    QApplication::processEvents();
    const int view = w.scrollArea()->viewport()->width();
    EXPECT_DOUBLE_EQ(w.canvas()->zoom(), w.canvas()->fitWidthZoom(view));
    EXPECT_LE(w.canvas()->width(), view);
    EXPECT_GE(w.canvas()->width(), view - 2);
    w.setZoom(1.5);
    w.document().setProperty({TEditTarget::Kind::Page, -1, -1}, QStringLiteral("orientation"), QString());
    EXPECT_EQ(w.canvas()->zoom(), 1.5); // a chosen zoom stays when the paper turns
    w.ZoomFitWidthAction->trigger();
    EXPECT_LE(w.canvas()->width(), view);
    w.document().undoStack()->setClean();
}
