#pragma once
// The texts a self-drawn window draws, each with the room it has and the font it is drawn in, so that a
// test can check that every text fits (FitFont picks such a font).

#include <QFont>
#include <QRect>
#include <QString>
#include <span>
#include <utility>
#include <vector>

struct TextCell {
    QRect room;
    QString text;
    QFont font;
};

class TextCellSource {
public:
    virtual ~TextCellSource() = default;
    // The texts as they are drawn at the current size.
    virtual std::vector<TextCell> TextCells() const = 0;
};

// The largest font of the family and weight (at least minPoints, at most maxPoints) whose every text
// fits its room: as wide as the room and a whole cell (ascent and descent) no higher than the room.
QFont FitFont(QFont font, std::span<const std::pair<QString, QRect>> texts, double minPoints, double maxPoints);
