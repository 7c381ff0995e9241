/*
 * Builds the first page of the sheet: a framed picture, a short text and two radio buttons for the
 * units. The choice is kept in the buttons alone; SetMetric checks one of them and Metric reads it
 * back. A change made by the user or by SetMetric leaves the page as unitsChanged.
 */
#include "config/CPropOpening.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "config/TunedeckPictures.h"
#include "shell/widgets/CDIBButton.h"

CPropOpening::CPropOpening(QWidget* parent) : tunedeck::CPropertyPageBase(187, QStringLiteral("Welcome"), parent)
{
    auto* layout = new QVBoxLayout(this);

    frame_ = new QFrame(this);
    frame_->setFrameShape(QFrame::Box);
    frame_->setLineWidth(1);
    auto* frameLayout = new QVBoxLayout(frame_);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    picture_ = new CDIBButton(frame_);
    picture_->SetBitmap(WelcomePicture());
    // Keeps the picture out of the tab order, and a click on it does not take the focus.
    picture_->setFocusPolicy(Qt::NoFocus);
    frameLayout->addWidget(picture_);
    layout->addWidget(frame_, 0, Qt::AlignHCenter);

    auto* text = new QLabel(QStringLiteral("This program sets up the control software for your machine.\n"
                                           "Choose the units the settings are shown in:"),
                            this);
    layout->addWidget(text);

    auto* units = new QGroupBox(QStringLiteral("Units"), this);
    auto* unitsLayout = new QVBoxLayout(units);
    inch_ = new QRadioButton(QStringLiteral("&Inch"), units);
    metric_ = new QRadioButton(QStringLiteral("&Metric"), units);
    unitsLayout->addWidget(inch_);
    unitsLayout->addWidget(metric_);
    auto* group = new QButtonGroup(this);
    group->addButton(inch_);
    group->addButton(metric_);
    inch_->setChecked(true);
    layout->addWidget(units);
    layout->addStretch(1);

    // Listening to one button is enough: the group is exclusive, so choosing inch switches metric
    // off and emits unitsChanged(false). Choosing the units already set emits nothing.
    connect(metric_, &QRadioButton::toggled, this, [this](bool on) { emit unitsChanged(on); });
}

void CPropOpening::SetMetric(bool metric)
{
    (metric ? metric_ : inch_)->setChecked(true);
}

bool CPropOpening::Metric() const { return metric_->isChecked(); }
