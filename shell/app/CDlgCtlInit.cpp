/*
 * Provides two start-up windows: a question for when a control fails to initialize, and a
 * frameless splash that shows a picture. The question is answered through the dialog's result, as
 * each button closes it with its own kCtlInit number. The splash has no buttons and takes its size
 * from the picture, which DefaultPicture can draw.
 */
#include "shell/app/CDlgCtlInit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/app/CWKAV32App.h"

QString CDlgCtlInit::Text(const QString& programName)
{
    return "An error occurred trying to initialize the selected control.\n"
           "     Select 'Retry' to try again\n"
           "     Select 'Simulate' to continue in Simulate mode\n"
           "     Select Exit to exit " +
           programName;
}

CDlgCtlInit::CDlgCtlInit(const QString& programName, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Error Initializing Control");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName("1217");
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* text = new QLabel(Text(programName), this);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* text;
        int result;
    } kButtons[] = {{"&Retry", kCtlInitRetry}, {"&Simulate", kCtlInitSimulate}, {"&Exit", kCtlInitExit}};
    for (const auto& b : kButtons) {
        auto* button = new QPushButton(b.text, this);
        // The result number doubles as the object name, so changing a constant also changes the
        // name the button is found by.
        button->setObjectName(QString::number(b.result));
        // Copied by value for the lambda, which runs long after the loop variable and the table
        // are gone.
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(button);
        // Enter then means Retry.
        if (result == kCtlInitRetry) button->setDefault(true);
    }
    layout->addLayout(buttons);
}

CDlgCtlSplash::CDlgCtlSplash(const QPixmap& picture, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // Showing the splash must not take the keyboard from the window that has it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* label = new QLabel(this);
    label->setPixmap(picture);
    // There is no layout here, so the label is placed by hand and the window is fixed to the same
    // size.
    label->setGeometry(0, 0, picture.width(), picture.height());
    setFixedSize(picture.size());
}

QPixmap CDlgCtlSplash::DefaultPicture(const QString& title)
{
    QPixmap picture(400, 240);
    picture.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPointSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, title);
    return picture;
}
