/*
 * Finds the prompt interface of the frame around a widget, and splits a command's string at its
 * first newline; without a newline the whole text is the prompt and the tip is empty.
 */
#include "shell/base/FrameMessages.h"

#include <QWidget>

#include "shell/base/ShellStrings.h"

FramePrompts* FramePromptsOf(const QWidget* widget)
{
    // The search begins with the widget itself, so a frame passed in finds itself.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* prompts = dynamic_cast<FramePrompts*>(const_cast<QWidget*>(w))) return prompts;
    return nullptr;
}

QString TipOfString(int id)
{
    const QString text = Str(static_cast<std::uint32_t>(id));
    const int newline = text.indexOf('\n');
    return newline < 0 ? QString() : text.mid(newline + 1).left(80);
}

QString PromptOfString(int id)
{
    const QString text = Str(static_cast<std::uint32_t>(id));
    const int newline = text.indexOf('\n');
    return newline < 0 ? text : text.left(newline);
}
