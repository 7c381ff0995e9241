#pragma once
// The administrator's password of the user lock. CDlgEnterPassword asks for it ("Password"); CDlgSetPassword
// changes it ("Set Password": the current one, the new one and the new one again). Each text is at most 32
// characters and masked; both dialogs open centred on their parent. The password itself is kept only as its
// hash (AdminPassword.h); with none stored it is the empty text.
//
//   if (CheckAdminPassword(profile, frame)) security.SetMode(1);
//   SetAdminPassword(profile, this);

#include <QDialog>

class AppProfile;
class QLineEdit;

class CDlgEnterPassword final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPassword = 1229;

    explicit CDlgEnterPassword(QWidget* parent = nullptr);
    QString Password() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* password_;
};

class CDlgSetPassword final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCurrent = 1230, kNew = 1229, kVerify = 1092;

    explicit CDlgSetPassword(QWidget* parent = nullptr);
    QString Current() const;
    QString New() const;
    QString Verify() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* current_;
    QLineEdit* new_;
    QLineEdit* verify_;
};

// Asks for the password: 1 when OK was pressed and the text is the stored password (case counts); a wrong one
// shows string 2151 and gives 0, as does Cancel.
int CheckAdminPassword(AppProfile& profile, QWidget* parent = nullptr);
// Changes the password: 1 when the new one was stored. A wrong current password shows string 2108, two
// different new ones string 2109; the stored password then stays. An empty new password is accepted.
int SetAdminPassword(AppProfile& profile, QWidget* parent = nullptr);
