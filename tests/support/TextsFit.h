#pragma once
// Each visible control's text of a window against the room its layout gave it: labels (each line, or the height
// a wrapped one needs), buttons and boxes, group titles and lists. For tests that draw under a virtual X server.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

inline QString PlainControlText(QString text)
{
    text.remove(QRegularExpression("\\t.*$"));
    return text.replace("&&", "\x01").remove('&').replace("\x01", "&");
}

inline void ExpectControlTextsFit(QWidget& window)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(room.width()), room.height() + 1) << label->text().toStdString();
                continue;
            }
            for (const QString& line : PlainControlText(label->text()).split('\n'))
                EXPECT_LE(label->fontMetrics().horizontalAdvance(line), room.width()) << line.toStdString();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            EXPECT_LE(group->fontMetrics().horizontalAdvance(PlainControlText(group->title())) + 16, group->width())
                << group->title().toStdString();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            EXPECT_LE(combo->sizeHint().width(), combo->width() + 1) << w->objectName().toStdString();
        }
    }
}
