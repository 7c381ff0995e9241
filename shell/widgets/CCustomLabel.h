#pragma once
// CCustomLabel: a small self-drawn text label with an optional 3-D frame (the jog pad's step labels).
// Style bits: 0x4 raised frame, 0x2 sunken frame, 0x1 black frame (when neither), 0x10 window background
// instead of the button face, 0x1000 the label's own colours, 0x300 alignment (0x200 centred, 0x300
// right, else left).
//
//   auto* label = new CCustomLabel("0.100", 0x222, pad);    // centred in a sunken frame

#include <QColor>
#include <QLabel>

#include "shell/base/TextCells.h"

class CCustomLabel final : public QLabel, public TextCellSource {
    Q_OBJECT
public:
    enum Style : unsigned {
        kBlackFrame = 0x1,
        kSunken = 0x2,
        kRaised = 0x4,
        kWindowBackground = 0x10,
        kCentred = 0x200,
        kRight = 0x300,
        kOwnColors = 0x1000,
    };

    CCustomLabel(const QString& text, unsigned style, QWidget* parent = nullptr);

    unsigned StyleBits() const { return style_; }
    void SetStyleBits(unsigned style);
    // Invalid colours: the system's.
    void SetColors(const QColor& background, const QColor& text);
    QColor Background() const;
    QColor TextColor() const;
    std::vector<TextCell> TextCells() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextRoom() const;

    unsigned style_;
    QColor background_;
    QColor text_;
};
