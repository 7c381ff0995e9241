#pragma once
// The Alt keys of a dialog as its user meets them: on each page (every page of every stack, tab or wizard page,
// in turn) the letters of the visible buttons, frames, tabs and labels with a buddy. Two controls with one letter
// make Qt move the focus between them instead of pressing either, and a label's letter without a buddy does
// nothing and shows its '&'.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <vector>

// The letter Alt presses for the text ("" when it has none).
inline QString AltLetter(const QString& text)
{
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? QString() : QKeySequence(key[0].key()).toString(QKeySequence::PortableText).toUpper();
}

// What is wrong with the Alt keys of the page of the window now visible: each letter two controls share, each
// label whose letter leads nowhere.
inline QStringList AltKeyFaults(QWidget& window)
{
    QMap<QString, QStringList> owners;
    QStringList faults;
    const auto own = [&](const QString& text, const char* kind) {
        const QString letter = AltLetter(text);
        if (!letter.isEmpty()) owners[letter] << QString("%1 \"%2\"").arg(kind, text);
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        bool inMenu = false;
        for (QWidget* p = w; p && p != &window; p = p->parentWidget())
            inMenu = inMenu || qobject_cast<QMenu*>(p) || qobject_cast<QMenuBar*>(p);
        if (inMenu) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            own(button->text(), "button");
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            own(group->title(), "frame");
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)) own(tabs->tabText(i), "tab");
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (rich || AltLetter(label->text()).isEmpty()) continue;
            if (label->buddy())
                own(label->text(), "label");
            else
                faults << QString("label \"%1\" has no buddy").arg(label->text());
        }
    }
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it->size() > 1) faults << QString("Alt+%1: %2").arg(it.key(), it->join(", "));
    return faults;
}

// Every page of the window: each stacked widget (the tabs' and the wizards' among them) at each of its pages in
// turn, with the pages of the stacks inside it; every page's faults named by its place.
inline QStringList AltKeyFaultsOnEveryPage(QWidget& window)
{
    QStringList faults;
    const std::function<void(QWidget&, const QString&)> walk = [&](QWidget& scope, const QString& where) {
        // The stacks directly inside this scope, not those inside one of its stacks' pages.
        std::vector<QStackedWidget*> stacks;
        for (QStackedWidget* stack : scope.findChildren<QStackedWidget*>()) {
            bool nested = false;
            for (QWidget* p = stack->parentWidget(); p && p != &scope; p = p->parentWidget())
                nested = nested || qobject_cast<QStackedWidget*>(p);
            if (!nested && stack != &scope) stacks.push_back(stack);
        }
        if (stacks.empty()) {
            for (const QString& fault : AltKeyFaults(window)) faults << where + fault;
            return;
        }
        // One stack at a time; the others stay on their page (stacks side by side rarely share a window).
        for (QStackedWidget* stack : stacks) {
            const int was = stack->currentIndex();
            for (int i = 0; i < stack->count(); ++i) {
                stack->setCurrentIndex(i);
                walk(*stack->widget(i), QString("%1page %2 of %3: ").arg(where).arg(i).arg(stack->objectName()));
            }
            stack->setCurrentIndex(was);
        }
    };
    walk(window, QString());
    faults.removeDuplicates();
    return faults;
}

// The dialog shown, as its user sees it, with no fault on any page.
inline void ExpectAltKeysOwnLetters(QWidget& dialog, const char* name)
{
    SCOPED_TRACE(name);
    dialog.show();
    const QStringList faults = AltKeyFaultsOnEveryPage(dialog);
    EXPECT_TRUE(faults.isEmpty()) << name << ":\n  " << faults.join("\n  ").toStdString();
    dialog.hide();
}
