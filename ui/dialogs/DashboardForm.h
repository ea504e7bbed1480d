#pragma once

#include "DashboardService.h"

#include <QDialog>
#include <functional>

class QChartView;
class QLabel;
class QTableWidget;

namespace quorvan {

// "Сводка": the office at a glance — the portfolio, the month's money against its forecast, the
// trend of PAR 30 and the largest overdue amounts. It only shows what it is given; a double-click
// on an overdue row asks for that borrower.
class TDashboardForm : public QDialog {
    Q_OBJECT
public:
    explicit TDashboardForm(QWidget *parent = nullptr);

    void ShowFigures(const TDashboard &figures);
    // Called with the borrower of the row double-clicked.
    std::function<void(int debtorId)> OnOpenDebtor;

    QLabel *CreditsLabel, *PrincipalLabel, *Par30Label, *MonthLabel;
    QChartView *MonthChart, *TrendChart;
    QTableWidget *OverdueTable;

private:
    void showMonth(const TDashboard &figures);
    void showTrend(const TDashboard &figures);
    void showOverdue(const TDashboard &figures);
};

} // namespace quorvan
