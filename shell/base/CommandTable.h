#pragma once
// CommandTable: the commands of the main window, each one QAction shared by menus, accelerators and tool
// bars. A command is routed through the targets in order (the active document window first, then the
// frame, then the application): the first target that handles the id runs it and decides its state. A
// command nobody handles is disabled, so a menu never offers what cannot be done.
//
//   table.Add(cmd::FileNew, "&New\tCtrl+N", {QKeySequence("Ctrl+N")});
//   frameTarget.On(cmd::FileNew, [&] { app.OnFileNew(); });        // always enabled
//   frameTarget.On(cmd::Pause, [&] { ... }, [&](CommandUi& ui) { ui.enabled = Running(); });
//   table.UpdateAll();                                               // the update pass, on a timer

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>
#include <map>
#include <vector>

struct CommandUi {
    bool enabled = true;
    bool checked = false;
    bool checkable = false;  // set by an update that shows a check mark
};

// A handler of commands (the frame, the application, a document window).
class CommandTarget {
public:
    using Handler = std::function<void()>;
    using Update = std::function<void(CommandUi&)>;

    void On(int id, Handler handler, Update update = {});
    bool Handles(int id) const { return handlers_.count(id) != 0; }
    void Run(int id) const;
    CommandUi State(int id) const;

private:
    struct Entry {
        Handler handler;
        Update update;
    };
    std::map<int, Entry> handlers_;
};

class CommandTable final : public QObject {
    Q_OBJECT
public:
    explicit CommandTable(QObject* parent = nullptr);

    // The action of a command (made on first use); text as the menu shows it, with the key after a tab.
    QAction* Add(int id, const QString& text, const QList<QKeySequence>& keys = {});
    QAction* Action(int id) const;
    bool Has(int id) const { return actions_.count(id) != 0; }

    // The targets, asked in order at every routing; a function that gives null skips that place.
    void SetTargets(std::vector<std::function<CommandTarget*()>> targets) { targets_ = std::move(targets); }
    CommandTarget* TargetOf(int id) const;

    // The command's state as the update pass would set it.
    CommandUi State(int id) const;
    // Runs the command when it is handled and enabled; false otherwise.
    bool Execute(int id);
    // Brings the command's action, or every action, to its enabled and checked state.
    void Update(int id);
    void UpdateAll();

private:
    std::map<int, QAction*> actions_;
    std::vector<std::function<CommandTarget*()>> targets_;
};
