#pragma once
// "Go To Line": one number, the 1-based line to go to.

#include <QDialog>

class QLineEdit;

class CDlgGotoLine final : public QDialog {
    Q_OBJECT
public:
    CDlgGotoLine(int line, QWidget* parent = nullptr);
    int Line() const;
    QLineEdit* Field() const { return field_; }

private:
    QLineEdit* field_;
};
