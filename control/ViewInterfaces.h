#pragma once

#include "DomainObjects.h"

#include <QString>

namespace quorvan {

class TDataSet;
class IUpdateSchedulesDelayInterface;

// The main window as the controller sees it. References never own what they point to.
class IDebtorsViewInterface {
public:
    virtual ~IDebtorsViewInterface() = default;
    virtual void SetDebtorsDataSet(TDataSet *dataSet) = 0;
    virtual void ShowCredits(const TCreditsList *credits) = 0;
    virtual void ShowDebtor(const TDebtor *debtor) = 0;
};

class IDBInfoViewInterface {
public:
    virtual ~IDBInfoViewInterface() = default;
    virtual void ShowDataBaseInfo(const QString &fileName, const TCompany *company) = 0;
};

// The windows the controller opens, supplied by the user-interface layer.
class IControllerDialogs {
public:
    virtual ~IControllerDialogs() = default;
    // Runs the indexing behind the modal busy window "Индексация просрочек".
    virtual void RunScheduleDelayUpdate(IUpdateSchedulesDelayInterface *visitor) = 0;
    // Shows an error of a run that could not be stopped by an exception (a timer tick).
    virtual void ShowError(const QString &message) = 0;
};

} // namespace quorvan
