// Tunedeck: the mill program's settings edited outside the control program.
#include <QApplication>
#include <QWidget>

#include "config/CSetupApp.h"
#include "shell/app/ShellOperator.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunedeck"));
    ShellOperator op;
    op.SetTitle(QStringLiteral("Tunedeck"));
    SetOperator(&op);
    CSetupApp app(SetupEnvironment::FromProcess());
    const int result = app.InitInstance() ? app.Run() : 1;
    SetOperator(nullptr);
    return result;
}
