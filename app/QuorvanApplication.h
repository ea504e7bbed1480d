#pragma once

#include "ControllerDialogs.h"
#include "DataAccessFacade.h"
#include "HistoryManager.h"
#include "PadegFIO.h"
#include "ReportManager.h"
#include "SettingsManager.h"
#include "StartUpController.h"
#include "StartUpUserInterface.h"
#include "SystemController.h"
#include "YandexMapsLauncher.h"

#include <memory>

namespace quorvan {

class TMainForm;

// The program's long-lived parts. They are created in the order they are declared and freed in the
// reverse order, which is the program's stop order: the controller first, the facade (and with it
// the database connection) last; the settings file is written when the settings manager goes.
// The main window outlives this object and is only lent to it.
class TQuorvanApplication {
public:
    explicit TQuorvanApplication(TMainForm &mainForm);
    ~TQuorvanApplication();
    TQuorvanApplication(const TQuorvanApplication &) = delete;
    TQuorvanApplication &operator=(const TQuorvanApplication &) = delete;

    // Dates and amounts follow the user's locale; a workstation with none set (C/POSIX) gets
    // Russian forms rather than English month names and points in a Russian program.
    static void UseRussianWithoutLocale();

    // The main window's first show: connect to the stored database (or ask), then show the window,
    // fill it and index delays when the last run is stale. False when the user gave up connecting:
    // the program then ends without showing the window.
    bool StartUp();

    TDataAccessFacade &Facade() { return m_facade; }
    TSimpleSettingsManager &Settings() { return m_settings; }
    TStartUpController &StartUpController() { return m_startUpController; }
    PadegFIO &Padeg() { return m_padeg; }
    TReportManager &ReportManager() { return m_reportManager; }
    TSystemController *Controller() const { return m_controller.get(); }

private:
    TMainForm &m_mainForm;
    TDataAccessFacade m_facade;
    THistoryManager m_history;
    TSimpleSettingsManager m_settings;
    TDesktopUrlOpener m_urlOpener;
    TYandexMapsLauncher m_mapLauncher;
    TReportManager m_reportManager;
    TStartUpUserInterface m_startUpUi;
    TControllerDialogs m_dialogs;
    TStartUpController m_startUpController;
    PadegFIO m_padeg;
    std::unique_ptr<TSystemController> m_controller;
};

} // namespace quorvan
