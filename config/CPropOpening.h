#pragma once
// The Welcome page: the units the settings are shown in, and the program's picture.

#include "config/CPropertyPageBase.h"

class CDIBButton;
class QFrame;
class QRadioButton;

class CPropOpening : public tunedeck::CPropertyPageBase {
    Q_OBJECT
public:
    explicit CPropOpening(QWidget* parent = nullptr);

    void SetMetric(bool metric);
    bool Metric() const;

    QRadioButton* InchButton() const { return inch_; }
    QRadioButton* MetricButton() const { return metric_; }
    CDIBButton* Picture() const { return picture_; }

signals:
    void unitsChanged(bool metric);

private:
    QRadioButton* inch_;    // 1000
    QRadioButton* metric_;  // 1001
    CDIBButton* picture_;   // 1004
    QFrame* frame_;         // 1008, two pixels around the picture
};
