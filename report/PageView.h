#pragma once

#include "PreparedReport.h"

#include <QWidget>

namespace report {

// Shows one prepared page at a given scale on white paper with a thin shadow.
class TPageView : public QWidget {
    Q_OBJECT
public:
    explicit TPageView(const TPreparedReport &report, QWidget *parent = nullptr);

    void SetPage(int page);
    int Page() const { return m_page; }
    void SetPixelsPerMm(double ppm);
    double PixelsPerMm() const { return m_ppm; }
    QSize sizeHint() const override;

    static constexpr int Border = 12;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TPreparedReport &m_report;
    int m_page = 0;
    double m_ppm = 4;
};

} // namespace report
