#include "ScheduleDelayUpdateForm.h"

#include "Exceptions.h"
#include "IndexingService.h"

#include <QLabel>
#include <QProgressBar>

namespace quorvan {

TScheduleDelayUpdateForm::TScheduleDelayUpdateForm(QWidget *parent) : TBusyForm(parent)
{
    setObjectName(QStringLiteral("ScheduleDelayUpdateForm"));
    setWindowTitle(QStringLiteral("Индексация просрочек"));
    setFixedSize(241, 89);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto *label3 = new QLabel(QStringLiteral("Производится индексация просрочек,"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    QFont bold = label3->font();
    bold.setBold(true);
    label3->setFont(bold);
    label3->move(8, 8);
    auto *label4 = new QLabel(QStringLiteral("пожалуйста, подождите."), this);
    label4->setObjectName(QStringLiteral("Label4"));
    QFont small = label4->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label4->setFont(small);
    label4->setStyleSheet(QStringLiteral("color: grey"));
    label4->move(8, 24);
    // An endless bar is the busy picture.
    auto *busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("Image1"));
    busy->setAccessibleName(windowTitle());
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setGeometry(10, 51, 220, 19);
}

int TScheduleDelayUpdateForm::Execute(IUpdateSchedulesDelayInterface *visitor)
{
    if (!visitor) {
        throw Exception(QStringLiteral("Посетитель для запуска обновления задержек не задан."));
    }
    int changed = 0;
    TBusyForm::Execute([visitor, &changed] { changed = visitor->UpdateSchedulesDelay(); });
    return changed;
}

} // namespace quorvan
