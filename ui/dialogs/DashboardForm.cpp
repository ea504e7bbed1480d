#include "DashboardForm.h"

#include "PortfolioService.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace quorvan {

namespace {

QChartView *chartView(const QString &name, QWidget *parent)
{
    auto *view = new QChartView(new QChart(), parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(420, 260);
    view->setAccessibleName(name);
    view->chart()->setTitle(name);
    view->chart()->legend()->setAlignment(Qt::AlignBottom);
    return view;
}

QLabel *figure(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Chart values are drawn, never summed: thousands of rubles as doubles are exact enough for a line,
// and the axis reads shorter in them.
double thousands(Currency c)
{
    return c.toDouble() / 1000.0;
}

// An axis top a little above the largest value, on a round number of the value's order.
double roundTop(double largest)
{
    if (largest <= 0) {
        return 1;
    }
    const double order = std::pow(10.0, std::floor(std::log10(largest)));
    return std::ceil(largest * 1.05 / order) * order;
}

} // namespace

TDashboardForm::TDashboardForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DashboardForm"));
    setWindowTitle(QStringLiteral("Сводка"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *top = new QGridLayout();
    const auto addFigure = [this, top](int column, const QString &caption, QLabel *value) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(value);
        value->setAccessibleName(caption);
        top->addWidget(label, 0, column);
        top->addWidget(value, 1, column);
    };
    CreditsLabel = figure(this);
    PrincipalLabel = figure(this);
    Par30Label = figure(this);
    addFigure(0, QStringLiteral("Кредитов в портфеле"), CreditsLabel);
    addFigure(1, QStringLiteral("Основной долг к погашению"), PrincipalLabel);
    addFigure(2, QStringLiteral("Портфель под риском"), Par30Label);

    MonthChart = chartView(QStringLiteral("Выдано и получено за месяц против прогноза"), this);
    TrendChart = chartView(QStringLiteral("PAR 30 за 12 месяцев"), this);
    MonthLabel = new QLabel(this);
    MonthLabel->setAccessibleName(QStringLiteral("Итоги месяца"));
    MonthLabel->setWordWrap(true);
    MonthLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *charts = new QGridLayout();
    charts->addWidget(MonthChart, 0, 0);
    charts->addWidget(TrendChart, 0, 1);
    charts->addWidget(MonthLabel, 1, 0, 1, 2);

    auto *overdueCaption = new QLabel(QStringLiteral("Наибольшие просроченные суммы"), this);
    OverdueTable = new QTableWidget(0, 4, this);
    OverdueTable->setObjectName(QStringLiteral("OverdueTable"));
    overdueCaption->setBuddy(OverdueTable);
    OverdueTable->setAccessibleName(overdueCaption->text());
    OverdueTable->setHorizontalHeaderLabels(
        {QStringLiteral("Заёмщик"), QStringLiteral("Договор"), QStringLiteral("Дней"), QStringLiteral("Просрочено")});
    OverdueTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OverdueTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    OverdueTable->setSelectionMode(QAbstractItemView::SingleSelection);
    OverdueTable->verticalHeader()->hide();
    // All ten rows in view, as compact as the main window's lists.
    OverdueTable->verticalHeader()->setDefaultSectionSize(OverdueTable->fontMetrics().height() + 6);
    OverdueTable->setMinimumHeight(OverdueTable->horizontalHeader()->sizeHint().height()
                                   + TDashboardService::LargestCount * (OverdueTable->fontMetrics().height() + 6) + 4);
    OverdueTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    OverdueTable->setToolTip(QStringLiteral("Двойной щелчок открывает заёмщика в главном окне"));
    connect(OverdueTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const QTableWidgetItem *item = OverdueTable->item(row, 0);
        if (item && OnOpenDebtor) {
            OnOpenDebtor(item->data(Qt::UserRole).toInt());
        }
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(charts, 1);
    layout->addWidget(overdueCaption);
    layout->addWidget(OverdueTable);
    resize(1000, 760);
}

void TDashboardForm::ShowFigures(const TDashboard &figures)
{
    const QLocale locale;
    setWindowTitle(QStringLiteral("Сводка на %1").arg(locale.toString(figures.Today, QLocale::ShortFormat)));
    CreditsLabel->setText(locale.toString(figures.Credits));
    PrincipalLabel->setText(figures.Principal.toCurrencyString(locale));
    Par30Label->setText(TPortfolioService::ParText(30, figures.Par30));
    showMonth(figures);
    showTrend(figures);
    showOverdue(figures);
}

void TDashboardForm::showMonth(const TDashboard &figures)
{
    const QLocale locale;
    MonthLabel->setText(
        QStringLiteral("С начала месяца выдано %1, получено %2 (в том числе пени %3); по графику за "
                       "весь месяц — %4. Сегодня получено %5 (в том числе пени %6).")
            .arg(figures.Issued.toCurrencyString(locale), figures.Collected.toCurrencyString(locale),
                 figures.CollectedPenalties.toCurrencyString(locale), figures.Forecast.toCurrencyString(locale),
                 figures.TodayCollected.toCurrencyString(locale), figures.TodayPenalties.toCurrencyString(locale)));
    QChart *chart = MonthChart->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto *forecast = new QLineSeries(chart);
    forecast->setName(QStringLiteral("Прогноз по графику"));
    auto *collected = new QLineSeries(chart);
    collected->setName(QStringLiteral("Получено"));
    auto *issued = new QLineSeries(chart);
    issued->setName(QStringLiteral("Выдано"));
    double largest = 0;
    for (const TDayMoney &day : figures.RunningByDay) {
        const double x = day.Day.day();
        forecast->append(x, thousands(day.Forecast));
        largest = std::max(largest, thousands(day.Forecast));
        // What has not happened yet is not drawn as a flat line.
        if (day.Day <= figures.Today) {
            collected->append(x, thousands(day.Collected));
            issued->append(x, thousands(day.Issued));
            largest = std::max({largest, thousands(day.Collected), thousands(day.Issued)});
        }
    }
    QPen dashed = forecast->pen();
    dashed.setStyle(Qt::DashLine);
    dashed.setWidth(2);
    forecast->setPen(dashed);
    for (QLineSeries *series : {forecast, collected, issued}) {
        chart->addSeries(series);
    }
    auto *days = new QValueAxis(chart);
    days->setRange(1, std::max<qsizetype>(1, figures.RunningByDay.size()));
    days->setLabelFormat(QStringLiteral("%d"));
    days->setTickCount(std::min<int>(8, static_cast<int>(figures.RunningByDay.size())));
    days->setTitleText(QStringLiteral("День месяца"));
    auto *money = new QValueAxis(chart);
    money->setRange(0, roundTop(largest));
    money->setLabelFormat(QStringLiteral("%.0f"));
    money->setTitleText(QStringLiteral("Тысяч рублей с начала месяца"));
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(money, Qt::AlignLeft);
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(days);
        series->attachAxis(money);
    }
}

void TDashboardForm::showTrend(const TDashboard &figures)
{
    const QLocale locale;
    QChart *chart = TrendChart->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    auto *series = new QLineSeries(chart);
    series->setName(QStringLiteral("PAR 30, %"));
    series->setPointsVisible(true);
    auto *months = new QCategoryAxis(chart);
    months->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Upright, twelve month labels do not fit under a half-width chart.
    months->setLabelsAngle(-90);
    double largest = 0;
    for (int i = 0; i < figures.Par30Trend.size(); ++i) {
        const TParPoint &point = figures.Par30Trend.at(i);
        series->append(i, point.Par30);
        largest = std::max(largest, point.Par30);
        const bool today = i == figures.Par30Trend.size() - 1;
        months->append(today ? QStringLiteral("сегодня") : locale.toString(point.Day, QStringLiteral("MM.yy")), i);
    }
    months->setRange(0, std::max<qsizetype>(1, figures.Par30Trend.size() - 1));
    chart->addSeries(series);
    auto *percent = new QValueAxis(chart);
    percent->setRange(0, roundTop(largest));
    percent->setLabelFormat(QStringLiteral("%.1f"));
    percent->setTitleText(QStringLiteral("% портфеля"));
    chart->addAxis(months, Qt::AlignBottom);
    chart->addAxis(percent, Qt::AlignLeft);
    series->attachAxis(months);
    series->attachAxis(percent);
    chart->legend()->hide();
}

void TDashboardForm::showOverdue(const TDashboard &figures)
{
    const QLocale locale;
    OverdueTable->setRowCount(static_cast<int>(figures.LargestOverdue.size()));
    for (int row = 0; row < figures.LargestOverdue.size(); ++row) {
        const TOverdueCredit &c = figures.LargestOverdue.at(row);
        auto *borrower = new QTableWidgetItem(c.Borrower);
        borrower->setData(Qt::UserRole, c.DebtorID);
        OverdueTable->setItem(row, 0, borrower);
        OverdueTable->setItem(row, 1, new QTableWidgetItem(c.ContractNumber));
        auto *days = new QTableWidgetItem(locale.toString(c.DaysOverdue));
        days->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        OverdueTable->setItem(row, 2, days);
        auto *amount = new QTableWidgetItem(c.Overdue.toCurrencyString(locale));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        OverdueTable->setItem(row, 3, amount);
    }
    OverdueTable->resizeColumnsToContents();
    OverdueTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

} // namespace quorvan
