/*
 * Shows a message while a timer calls the given poll function, and ends with a result that tells
 * whether the condition came or the operator gave up. The stop button and Escape both go through
 * reject.
 */
#include "dialogs/tools/CDlgATCWait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDlgATCWait::CDlgATCWait(const QString& text, std::function<AtcDialogState()> poll, QWidget* parent)
    : QDialog(parent), poll_(std::move(poll))
{
    setObjectName("182");
    setWindowTitle("Waiting...");
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(text, this);
    message->setObjectName("1211");
    message->setWordWrap(true);
    layout->addWidget(message);
    layout->addWidget(new QLabel("Hit ESCAPE or press 'Stop Waiting' to cancel", this));
    auto* row = new QHBoxLayout;
    auto* stop = new QPushButton("&Stop Waiting", this);
    stop->setObjectName("2");
    row->addStretch(1);
    row->addWidget(stop);
    row->addStretch(1);
    layout->addLayout(row);
    connect(stop, &QPushButton::clicked, this, &CDlgATCWait::reject);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 45);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &CDlgATCWait::OnTimer);
    // Stopping the timer on any ending keeps a finished dialog from polling again and calling done
    // a second time.
    connect(this, &QDialog::finished, &timer_, &QTimer::stop);
    timer_.start();
}

void CDlgATCWait::OnTimer()
{
    // With an empty function the dialog can end only through reject.
    if (poll_ && poll_().done) done(kConditionCame);
}
