#pragma once
// CDlgAbout: the About box: the edition title and the program's version. "&System Info..." starts the
// system information program when there is one.

#include <QDialog>
#include <string>

class QLabel;

// The version text of a version string: each run of digits read as a C number (a leading "0x" is
// hexadecimal, a leading 0 octal), joined with "."; "Unknown Version!" when there is none.
std::string VersionText(const std::string& fileVersion);

class CDlgAbout final : public QDialog {
    Q_OBJECT
public:
    CDlgAbout(const QString& editionTitle, const std::string& fileVersion, QWidget* parent = nullptr);

    QString Title() const;
    QString Version() const;

private:
    QLabel* title_;
    QLabel* version_;
};
