#pragma once
// The About box: the program, the machine it configures and its version.

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // title: the control program's title, "Runwell for Zormill".
    explicit CAboutDlg(const QString& title, QWidget* parent = nullptr);
};
