// The main window's summary: a window of its own beside the list, kept up to date while it shows.

#include "MainForm.h"

#include "DashboardForm.h"
#include "SettingsManager.h"

namespace quorvan {

void TMainForm::ShowDashboard()
{
    withController([this](TSystemController &c) {
        if (!m_dashboard) {
            m_dashboard = new TDashboardForm(this);
            m_dashboard->setAttribute(Qt::WA_DeleteOnClose);
            m_dashboard->OnOpenDebtor = [this](int debtorId) {
                withController([debtorId](TSystemController &controller) { controller.OpenDebtor(debtorId); });
                activateWindow();
                raise();
            };
        }
        m_dashboard->ShowFigures(c.Dashboard());
        m_dashboard->show();
        m_dashboard->raise();
        m_dashboard->activateWindow();
    });
}

void TMainForm::OfficeChanged()
{
    if (m_dashboard && m_dashboard->isVisible()) {
        withController([this](TSystemController &c) { m_dashboard->ShowFigures(c.Dashboard()); });
    }
}

void TMainForm::SetDashboardSetting(ISetting *showAtStart)
{
    m_dashboardSetting = showAtStart;
    ShowDashboardAtStartAction->setChecked(showAtStart && showAtStart->GetValue() == QStringLiteral("1"));
}

void TMainForm::SaveDashboardAtStart()
{
    if (m_dashboardSetting) {
        m_dashboardSetting->SetValue(ShowDashboardAtStartAction->isChecked() ? QStringLiteral("1")
                                                                             : QStringLiteral("0"));
    }
}

} // namespace quorvan
