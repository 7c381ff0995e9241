#pragma once
// The start-up's two windows: "Error Initializing Control" (Retry 4, Simulate 3, Exit 2) when the chosen
// controller cannot be set up, and the splash shown while the machine connects.

#include <QDialog>
#include <QString>

class CDlgCtlInit final : public QDialog {
    Q_OBJECT
public:
    // programName ends the text: "Select Exit to exit WZORMILL".
    CDlgCtlInit(const QString& programName, QWidget* parent = nullptr);
    static QString Text(const QString& programName);
};

class CDlgCtlSplash final : public QDialog {
    Q_OBJECT
public:
    // The splash takes the size of its picture.
    explicit CDlgCtlSplash(const QPixmap& picture, QWidget* parent = nullptr);
    // The picture drawn when the program has none of its own: the title on the face colour.
    static QPixmap DefaultPicture(const QString& title);
};
