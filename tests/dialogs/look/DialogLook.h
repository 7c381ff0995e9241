#pragma once
// A dialog as a user first sees it, for the look tests under a virtual X server: every visible control's text
// against the room its layout gave it, and with WKAV_SCREENSHOTS naming a folder the dialog's picture written
// there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <cstdlib>

#include "tests/support/EventPump.h"

// The text as shown: no accelerator marks, nothing after a tab.
inline QString ShownText(QString text)
{
    text.remove(QRegularExpression("\\t.*$"));
    return text.replace("&&", "\x01").remove('&').replace("\x01", "&");
}

// Each visible label, button, frame title and list fits the room the layout gave it.
inline void ExpectTextsFit(QWidget& dialog)
{
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&dialog)) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                EXPECT_LE(label->heightForWidth(room.width()), room.height() + 1) << ShownText(label->text()).toStdString();
                continue;
            }
            for (const QString& line : ShownText(label->text()).split('\n'))
                EXPECT_LE(label->fontMetrics().horizontalAdvance(line), room.width()) << line.toStdString();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            EXPECT_LE(button->sizeHint().width(), button->width()) << ShownText(button->text()).toStdString();
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            EXPECT_LE(group->fontMetrics().horizontalAdvance(ShownText(group->title())) + 16, group->width())
                << ShownText(group->title()).toStdString();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            EXPECT_LE(combo->sizeHint().width(), combo->width() + 1) << w->objectName().toStdString();
        }
    }
}

// The widget's picture as "<name>.png" in the WKAV_SCREENSHOTS folder, when one is named.
inline void SaveLookPicture(QWidget& widget, const QString& name)
{
    if (const char* folder = std::getenv("WKAV_SCREENSHOTS")) {
        QDir().mkpath(folder);
        widget.grab().save(QString("%1/%2.png").arg(QString::fromLocal8Bit(folder), name));
    }
}

// The dialog shown at its default size (no smaller than it needs), its texts checked, its picture saved as
// "dialog-<name>.png", and hidden again.
inline void LookAtDialog(QWidget& dialog, const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    dialog.show();
    QCoreApplication::processEvents();
    // A dialog shown again after it grew is resized by the display server in its own time: an older size may
    // come back from it first, on a loaded machine even after the events at hand.
    EXPECT_TRUE(PumpEventsUntil([&] {
        return dialog.width() >= dialog.minimumSizeHint().width() && dialog.height() >= dialog.minimumSizeHint().height();
    }, 10000));
    ExpectTextsFit(dialog);
    SaveLookPicture(dialog, "dialog-" + name);
    dialog.hide();
}
