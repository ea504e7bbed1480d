#include "DesignCanvas.h"
#include "DesignDocument.h"
#include "DesignerWindow.h"
#include "TemplateWriter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace formvane;
using report::TBand;
using report::TReportItem;

namespace {

// A template far larger than any the office prints: 30 bands of 20 mm, each with 40 framed texts
// in a grid, a line and a filled rectangle; 1 260 objects on a sheet several pages long.
QString LargeTemplate(const QTemporaryDir &dir)
{
    report::TReportTemplate tpl;
    tpl.SetTitle(QStringLiteral("Большой отчёт"));
    for (int b = 0; b < 30; ++b) {
        TBand &band = tpl.AddBand(
            b == 0 ? TBand::Type::ReportTitle : (b == 1 ? TBand::Type::MasterData : TBand::Type::Child), 20);
        if (b == 1) {
            band.Item().SetProperty(QStringLiteral("name"), QStringLiteral("Rows"));
        }
        if (b > 1) {
            band.Item().SetProperty(QStringLiteral("parent"), QStringLiteral("Rows"));
        }
        for (int i = 0; i < 40; ++i) {
            TReportItem text(TReportItem::Kind::Text);
            text.SetProperty(QStringLiteral("x"), (i % 10) * 19.0);
            text.SetProperty(QStringLiteral("y"), (i / 10) * 5.0);
            text.SetProperty(QStringLiteral("width"), 19.0);
            text.SetProperty(QStringLiteral("frame"), QStringLiteral("all"));
            text.SetProperty(QStringLiteral("format"), QStringLiteral("money"));
            text.SetProperty(QStringLiteral("text"),
                             i % 2 ? QStringLiteral("[MustBePaymentSum]") : QStringLiteral("Итого: [Row#]"));
            band.Objects().append(text);
        }
        TReportItem line(TReportItem::Kind::Line);
        line.SetProperty(QStringLiteral("y1"), 19.5);
        line.SetProperty(QStringLiteral("x2"), 190.0);
        line.SetProperty(QStringLiteral("y2"), 19.5);
        band.Objects().append(line);
        TReportItem rect(TReportItem::Kind::Rect);
        rect.SetProperty(QStringLiteral("width"), 190.0);
        rect.SetProperty(QStringLiteral("height"), 20.0);
        rect.SetProperty(QStringLiteral("fill"), QStringLiteral("#f4f4f4"));
        band.Objects().append(rect);
    }
    const QString path = dir.filePath(QStringLiteral("large.frf"));
    report::TTemplateWriter::Save(tpl, path);
    return path;
}

// Opening the file, laying every band out and drawing the whole sheet at the zoom of a window
// 1 000 pixels wide.
void BM_OpenAndDrawLargeTemplate(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = LargeTemplate(dir);
    for (auto _ : state) {
        TDesignDocument doc;
        doc.Load(path);
        TDesignCanvas canvas(doc);
        canvas.SetZoom(canvas.FitWidthZoom(1000));
        QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_OpenAndDrawLargeTemplate)->Unit(benchmark::kMillisecond);

// One mouse move of a drag, as the designer window handles it: the document moves the selection,
// the canvas lays out the changed band again, the property panel shows the new position, and the
// window repaints what changed.
void BM_DragStep(benchmark::State &state)
{
    QTemporaryDir dir;
    TDesignerWindow window;
    TDesignDocument &doc = window.Document();
    doc.Load(LargeTemplate(dir));
    window.resize(1280, 860);
    window.show();
    QApplication::processEvents();
    doc.Select({{1, 0}, {1, 1}, {1, 2}});
    QApplication::processEvents();
    doc.BeginDrag();
    int step = 0;
    for (auto _ : state) {
        doc.DragMove(QPointF((step % 20) * 0.5, 0), true);
        ++step;
        QApplication::processEvents();
    }
    doc.CancelDrag();
    doc.UndoStack()->setClean();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// The same step when the whole view has to be painted again (a band's height changes).
void BM_DragStepFullRepaint(benchmark::State &state)
{
    QTemporaryDir dir;
    TDesignDocument doc;
    doc.Load(LargeTemplate(dir));
    TDesignCanvas canvas(doc);
    canvas.SetZoom(canvas.FitWidthZoom(1000));
    QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
    doc.Select({{1, 0}, {1, 1}, {1, 2}});
    doc.BeginDrag();
    int step = 0;
    for (auto _ : state) {
        doc.DragMove(QPointF((step % 20) * 0.5, 0), true);
        ++step;
        canvas.render(&image, QPoint(), QRegion(0, 0, 1000, 800));
        benchmark::DoNotOptimize(image.bits());
    }
    doc.CancelDrag();
}
BENCHMARK(BM_DragStepFullRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
