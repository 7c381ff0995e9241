#pragma once
// The restarts a user asks for from a running program, as the user asks for them: the tool changer switched in
// Setup Tool Changer (the Kavmill), the turret switched in Setup Tool Turret (whichever of the two dialogs the lathe
// shows), a workspace saved and opened again.
//
//   SwitchTurret(*app_);   // the program restarts once the dialog is accepted

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <string>

#include "cellview/setup/CDlgSetupATC.h"
#include "cellview/setup/StockSetupDialogs.h"
#include "dialogs/setup/CDlgSetupTT.h"
#include "dialogs/setup/CDlgSetupTT2.h"
#include "shell/app/CMainFrame.h"
#include "shell/app/CWKAV32App.h"
#include "shell/base/CommandIds.h"

inline void SwitchTurret(CWKAV32App& app)
{
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&watcher] {
        QWidget* modal = QApplication::activeModalWidget();
        TurretSetupDialogBase* dialog = qobject_cast<CDlgSetupTT2*>(modal);
        if (!dialog) dialog = qobject_cast<CDlgSetupTT*>(modal);
        if (!dialog) return;
        watcher.stop();
        QPointer<TurretSetupDialogBase> guard(dialog);
        QMetaObject::invokeMethod(qApp, [guard] {
            if (!guard) return;
            guard->EnableBox()->click();
            guard->accept();
        }, Qt::QueuedConnection);
    });
    watcher.start(10);
    app.MainFrame()->Commands().UpdateAll();
    app.MainFrame()->Commands().Execute(cmd::SetupTurret);
}

inline void SwitchToolChanger(CWKAV32App& app)
{
    auto& showModal = SetupDialogShowModal();
    const auto before = showModal;
    showModal = [](QDialog& d) {
        if (!qobject_cast<CDlgSetupATC*>(&d)) return int(QDialog::Rejected);
        d.show();
        d.findChild<QCheckBox*>()->click();
        d.findChild<QPushButton*>("1")->click();
        return d.result();
    };
    app.MainFrame()->Commands().UpdateAll();
    app.MainFrame()->Commands().Execute(cmd::SetupAtc);
    showModal = before;
}

// "Lesson.wsp" in the program's data folder, saved and then opened.
inline void OpenWorkspace(CWKAV32App& app)
{
    const std::filesystem::path file = app.DataFolder() / "Lesson.wsp";
    app.askWorkspace = [file](bool, std::string& path, std::string& description) {
        path = file.string();
        description = "Lesson";
        return true;
    };
    app.MainFrame()->Commands().UpdateAll();
    app.MainFrame()->Commands().Execute(cmd::SaveWorkspace);
    app.MainFrame()->Commands().UpdateAll();
    app.MainFrame()->Commands().Execute(cmd::OpenWorkspace);
}
