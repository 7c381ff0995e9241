#include "shell/widgets/CDlgStatus.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CDlgStatus::CDlgStatus(const QString& message, bool allowCancel, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Status...");
    setObjectName("CDlgStatus");
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(message, this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("1049");
    bar_->setRange(0, 100);
    stop_ = new QPushButton("&Stop", this);
    stop_->setVisible(allowCancel);
    layout->addWidget(message_);
    layout->addWidget(bar_);
    layout->addWidget(stop_, 0, Qt::AlignHCenter);
    connect(stop_, &QPushButton::clicked, this, [this] { stopRequested_->store(true); });
    if (parent && parent->window()) {
        blocked_ = parent->window();
        // Disabling the window takes the keyboard from its control, and once active again the window would give
        // it to its first control: in the main window that is the first MDI window, which then comes in front
        // of the program window the operation ran from. The control gets it back when this goes.
        focus_ = blocked_->focusWidget();
        blocked_->setEnabled(false);
        setEnabled(true);
    }
}

CDlgStatus::~CDlgStatus()
{
    if (!blocked_) return;
    blocked_->setEnabled(true);
    if (focus_ && focus_->window() == blocked_ && focus_->isEnabled()) focus_->setFocus(Qt::OtherFocusReason);
}

void CDlgStatus::SetPosition(int percent)
{
    if (bar_->value() != percent) bar_->setValue(percent);
}

int CDlgStatus::Position() const
{
    return bar_->value();
}

void CDlgStatus::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        stopRequested_->store(true);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgStatus::closeEvent(QCloseEvent* event)
{
    stopRequested_->store(true);
    event->ignore();
}
