#pragma once
// CListFns: the "Allowed Commands" list of the Security page: one line per command of a command-security
// table, by name in alphabetical order, each with a box that is crossed while the command is allowed; a
// forbidden command's name is greyed. A double click or the space bar asks the page to switch the selected
// command (toggleRequested); the page decides whether it may.
//
//   list->SetTable(&copy);     // the lines of the table's commands, the first selected
//   connect(list, &CListFns::toggleRequested, ...);

#include <QListWidget>
#include <cstdint>

class SecurityTable;

class CListFns final : public QListWidget {
    Q_OBJECT
public:
    explicit CListFns(QWidget* parent = nullptr);

    void SetTable(SecurityTable* table);
    SecurityTable* Table() const { return table_; }
    // The command of a line (0 for none).
    static std::uint16_t CommandOf(const QListWidgetItem* item);
    bool Allowed(const QListWidgetItem* item) const;

signals:
    void toggleRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    SecurityTable* table_ = nullptr;
};
