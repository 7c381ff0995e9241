/*
 * Gives the window system a callback that settles each message box from its text, caption and
 * style bits. A question is logged and returns No, or passes unlogged and without a value when a
 * person is present; any other box is logged, put up non-modally and returned as OK at once. The
 * callback holds a reference to the log, so the log has to outlive it.
 */
#include "tools/simhost/HostBoxes.h"

#include "tools/simhost/HostLog.h"

#include "sim3d/engine/IWindowSystem.h"
#include "sim3d/qt/QtWindowSystem.h"
#include "sim3d/qt/Wy3DSimWidget.h"

#include <QMessageBox>
#include <QPointer>

#include <string>

void AnswerControlBoxes(HostLog& log, QWidget* window, bool personPresent)
{
    // The QPointer turns null when the window is destroyed, so a later box opens without a parent
    // instead of with a dangling one.
    QPointer<QWidget> owner(window);
    sim3d::qtWindowSystem().setBoxAnswerer(
        [&log, owner, personPresent](std::string_view text, std::string_view caption, unsigned style) -> std::optional<int> {
            const bool question = (style & 0xF) == sim3d::kBoxYesNo;
            if (question && personPresent) return std::nullopt;
            std::string flat(text);
            for (char& c : flat)
                if (c == '\n' || c == '\r') c = ' ';
            log.note("box " + std::string(caption) + ": " + flat + (question ? " (answered No)" : ""));
            if (question) return sim3d::kIdNo;
            QMessageBox::Icon icon = QMessageBox::Information;
            if ((style & 0xF0) == sim3d::kBoxIconError) icon = QMessageBox::Critical;
            if ((style & 0xF0) == sim3d::kBoxIconWarning) icon = QMessageBox::Warning;
            auto* box = new QMessageBox(icon, QString::fromUtf8(caption.data(), qsizetype(caption.size())),
                                        QString::fromUtf8(text.data(), qsizetype(text.size())), QMessageBox::Ok, owner.data());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setModal(false);
            box->show();
            return sim3d::kIdOk;
        });
}
