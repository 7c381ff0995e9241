#pragma once
// "How Can I Tell?": how to tell the new controller box from the older one.

#include <QDialog>

class CDlgBox : public QDialog {
    Q_OBJECT
public:
    explicit CDlgBox(QWidget* parent = nullptr);
};
