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

// File, Open's question: an existing file chosen in Qt's file dialog, its list naming NC programs as the program
// does; empty when the user cancels.
QString AskProgramFileToOpen(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
