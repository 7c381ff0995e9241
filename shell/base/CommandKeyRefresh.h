#pragma once
// CommandKeyRefresh: brings a command's enabled state up to date the moment one of its keys is pressed, before Qt
// looks for the shortcut. The table's update pass runs on a timer, and a key pressed right after the change that
// allows its command (Shift+End then Ctrl+C, a letter typed then Ctrl+Z) would otherwise meet the command still
// greyed and do nothing, now that the editor leaves those keys to the commands.

#include <QObject>

class CommandTable;

class CommandKeyRefresh final : public QObject {
public:
    // Watches every key of the application for the table's life.
    explicit CommandKeyRefresh(CommandTable& table);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CommandTable& table_;
};
