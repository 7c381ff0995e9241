/*
 * Offers the choice of controller box generation as one check box. Load and Store carry it between
 * the page and the settings, and the two buttons restore the default or open the explanation. The
 * tool changer group is built but takes no part in this.
 */
#include "config/CPropControl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "config/CDlgBox.h"
#include "config/TunedeckSettings.h"

CPropControl::CPropControl(QWidget* parent) : tunedeck::CPropertyPageBase(189, QStringLiteral("Control"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* boxRow = new QHBoxLayout;
    newBox_ = new QCheckBox(QStringLiteral("&New Controller Box"), this);
    newBox_->setChecked(true);
    howButton_ = new QPushButton(QStringLiteral("&How Do I Tell?..."), this);
    boxRow->addWidget(newBox_);
    boxRow->addStretch(1);
    boxRow->addWidget(howButton_);
    layout->addLayout(boxRow);

    atc_ = new QGroupBox(QStringLiteral("ATC Settings"), this);
    auto* atcLayout = new QVBoxLayout(atc_);
    // Alt+A is the sheet's About button.
    atcLayout->addWidget(new QCheckBox(QStringLiteral("&Enable Automatic Tool Changer (ATC)"), atc_));
    auto* portRow = new QHBoxLayout;
    auto* port = new QSpinBox(atc_);
    port->setRange(1, 4);
    auto* portLabel = new QLabel(QStringLiteral("Installed on Parallel &Port:"), atc_);
    portLabel->setBuddy(port);
    portRow->addWidget(portLabel);
    portRow->addWidget(port);
    atcLayout->addLayout(portRow);
    // Neither Load nor Store reads the widgets in this group, so showing it would not be enough to
    // make it work.
    atc_->hide();
    layout->addWidget(atc_);

    defaults_ = new QPushButton(QStringLiteral("Defa&ults"), this);
    layout->addWidget(defaults_, 0, Qt::AlignRight);
    layout->addStretch(1);

    connect(defaults_, &QPushButton::clicked, this, &CPropControl::OnDefaults);
    connect(howButton_, &QPushButton::clicked, this, &CPropControl::OnHowDoITell);
}

// The box and the setting run opposite ways: ticked means oldController 0. Any other value clears
// the box and is stored back as 1.
void CPropControl::Load(const TunedeckSettings& s) { newBox_->setChecked(s.oldController == 0); }

void CPropControl::Store(TunedeckSettings& s) const { s.oldController = newBox_->isChecked() ? 0 : 1; }

// Changes only the box on screen; the settings follow when Store is called.
void CPropControl::OnDefaults() { newBox_->setChecked(true); }

void CPropControl::OnHowDoITell()
{
    CDlgBox box(this);
    box.exec();
}
