#pragma once
// The desktop's file types know ".nc" as a NetCDF data file, so a file dialog would list every NC program as a
// "Unidata NetCDF document". This provider names them as the program registers its documents, "NC Document", and
// leaves every other file to the desktop.
//
//   QString path = AskProgramFileToOpen(mainWindow, "Open", samplesFolder, "Program Files (*.NC *.nc)");

#include <QFileIconProvider>
#include <QString>

class QWidget;

class ProgramFileIconProvider : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override;
    // One for every dialog of the program (a dialog keeps a pointer to it).
    static ProgramFileIconProvider& Shared();
};

// The program's file questions in Qt's file dialog, its list naming NC programs as the program does; `start` is a
// folder or a file to propose. Open: an existing file; Save: any name. Empty when the user cancels.
QString AskProgramFileToOpen(QWidget* parent, const QString& title, const QString& start, const QString& filter);
QString AskProgramFileToSave(QWidget* parent, const QString& title, const QString& proposed, const QString& filter);
