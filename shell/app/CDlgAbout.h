#pragma once
// CDlgAbout: the About box: the edition title, the program's version, the maker's notices and web site (a
// link). "&System Info..." starts the system information program of this platform (hardinfo, or the
// desktop's information centre); where none is installed the button is greyed and its tip says so.

#include <QDialog>
#include <string>

class CStaticLink;
class QLabel;
class QPushButton;

// The version text of a version string: each run of digits read as a C number (a leading "0x" is
// hexadecimal, a leading 0 octal), joined with "."; "Unknown Version!" when there is none.
std::string VersionText(const std::string& fileVersion);

// The system information program found on the search path; empty when none is installed.
QString SystemInfoProgram();

class CDlgAbout final : public QDialog {
    Q_OBJECT
public:
    CDlgAbout(const QString& editionTitle, const std::string& fileVersion, QWidget* parent = nullptr);

    QString Title() const;
    QString Version() const;
    CStaticLink* Link() const { return link_; }
    QPushButton* SystemInfoButton() const { return systemInfo_; }

private:
    QLabel* title_;
    QLabel* version_;
    CStaticLink* link_;
    QPushButton* systemInfo_;
};
