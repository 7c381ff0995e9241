/*
 * CheckWindow goes through the window and its descendants, picks each control's text by its type,
 * asks TextRoom for the rectangle left to it and has CheckTextRoom measure one against the other.
 * Self-drawn windows skip TextRoom, because their cells bring their own rooms and fonts. The
 * widgets are only read, so the window has to be shown and laid out beforehand.
 */
#pragma once
// Whether every text of a window fits its room: labels, buttons, check boxes and radio buttons as the style
// lays them out, and the drawn texts of self-drawn windows (TextCellSource), each at least 8 points. Each
// problem is one line naming the control, its text and what does not fit.
//
//   std::vector<std::string> problems;
//   CheckWindow(dialog, problems);
//   for (const std::string& p : problems) ADD_FAILURE() << p;

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <sstream>
#include <string>
#include <vector>

#include "shell/base/TextCells.h"

// A font set in pixels reports no positive point size, so it is converted by the screen's
// resolution: 12 pixels at 96 dots per inch are 12 * 72 / 96 = 9 points. Without a screen, 96 is
// assumed.
inline double FontPoints(const QFont& font)
{
    if (font.pointSizeF() > 0) return font.pointSizeF();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return font.pixelSize() * 72.0 / (screen ? screen->logicalDotsPerInchY() : 96.0);
}

// A text in its room: the problem, or nothing.
inline std::string CheckTextRoom(const QWidget* owner, const QString& text, const QRect& room, const QFont& font)
{
    if (text.trimmed().isEmpty()) return {};
    const QFontMetrics metrics(font);
    std::ostringstream out;
    // The mnemonic marker is not drawn as a character, so it must not count towards the width.
    const QString plain = QString(text).remove('&');
    const QStringList lines = plain.split('\n');
    // The limit is slightly below 8 so that rounding does not fail an 8 point font; 10 pixels at
    // 96 dots per inch, 7.5 points, are still reported.
    if (FontPoints(font) < 7.95) out << " font " << FontPoints(font) << " pt";
    for (const QString& line : lines)
        if (metrics.horizontalAdvance(line) > room.width())
            out << " width " << metrics.horizontalAdvance(line) << " > " << room.width();
    // The first line takes the font's height and each further one a line spacing: with a height of
    // 15 and a spacing of 16, three lines need 15 + 2 * 16 = 47.
    const int height = metrics.height() + (lines.size() - 1) * metrics.lineSpacing();
    if (height > room.height()) out << " height " << height << " > " << room.height();
    if (out.str().empty()) return {};
    return owner->metaObject()->className() + std::string(" ") + owner->objectName().toStdString() + " \"" +
           plain.toStdString() + "\":" + out.str();
}

// The room a standard control gives its text.
inline QRect TextRoom(const QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        QRect room = label->contentsRect();
        const int margin = label->margin();
        return room.adjusted(margin, margin, -margin, -margin);
    }
    if (auto* push = qobject_cast<const QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(push);
        // The style works from the option alone, so text and icon are filled in before it is asked
        // for the contents.
        option.text = text;
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        // The contents rectangle covers icon and text together; a 16 pixel wide icon moves the
        // text's left edge by 20.
        if (!push->icon().isNull()) room.setLeft(room.left() + push->iconSize().width() + 4);
        return room;
    }
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(widget);
        option.text = text;
        const auto element =
            qobject_cast<const QCheckBox*>(widget) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
        return widget->style()->subElementRect(element, &option, widget);
    }
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = text;
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = group->alignment();
        // A checkable group's check box shares the title line, so the style has to know of it to
        // place the label.
        if (group->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
        return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    }
    return widget->rect();
}

inline void CheckWindow(const QWidget* window, std::vector<std::string>& problems)
{
    // findChildren gives only descendants, so the window itself is put in first.
    QList<const QWidget*> widgets{window};
    for (const QWidget* w : window->findChildren<QWidget*>()) widgets.append(w);
    for (const QWidget* w : widgets) {
        // Nothing counts as visible until the window is shown; hidden pages and controls are
        // passed over.
        if (!w->isVisible()) continue;
        // This test comes before the control types, so a self-drawn control is judged by its cells
        // alone.
        if (auto* source = dynamic_cast<const TextCellSource*>(w)) {
            for (const TextCell& cell : source->TextCells())
                if (std::string p = CheckTextRoom(w, cell.text, cell.room, cell.font); !p.empty())
                    problems.push_back(p);
            continue;
        }
        QString text;
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            // A wrapped label breaks its own lines, a picture has no text, and rich text contains
            // markup that would be measured as letters.
            if (label->wordWrap() || !label->pixmap().isNull() || label->textFormat() == Qt::RichText) continue;
            text = label->text();
        } else if (auto* tool = qobject_cast<const QToolButton*>(w)) {
            // Tool buttons are also abstract buttons, so they are caught before that branch; one
            // with an icon is left out even if it shows text.
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly || tool->icon().isNull() == false) continue;
            text = tool->text();
        } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
            text = button->text();
        } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
            text = group->title();
        } else {
            continue;
        }
        if (std::string p = CheckTextRoom(w, text, TextRoom(w, text), w->font()); !p.empty()) problems.push_back(p);
    }
}
