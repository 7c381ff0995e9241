/*
 * A left press runs Open, which resolves the target, passes it to openUrl only if its scheme is
 * allowed, and on success sets the visited flag from which Restyle takes the text colour.
 */
#include "shell/widgets/CStaticLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>

CStaticLink::CStaticLink(const QString& target, QWidget* parent) : QLabel(parent), target_(target)
{
    setObjectName("1501");
    setCursor(Qt::PointingHandCursor);
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    Restyle();
}

QString CStaticLink::Target() const
{
    // The text is read at each call, so a later setText also changes where a link without a target
    // leads.
    return target_.isEmpty() ? text() : target_;
}

QColor CStaticLink::LinkColor() const
{
    return visited_ ? QColor(0x80, 0x00, 0x80) : QColor(0x00, 0x00, 0xFF);
}

void CStaticLink::Restyle()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, LinkColor());
    setPalette(colours);
}

bool CStaticLink::Open()
{
    const QString target = Target().trimmed();
    if (target.isEmpty()) return false;
    // A bare "example.com" gets a web scheme here and passes the check below; an absolute file
    // path becomes a file address and is refused.
    QUrl url = QUrl::fromUserInput(target);
    // Web and mail addresses only: a text must not start a program or open a file.
    const QString scheme = url.scheme().toLower();
    const bool allowed = scheme == "http" || scheme == "https" || scheme == "mailto";
    if (!allowed || !openUrl(url)) {
        QApplication::beep();
        return false;
    }
    visited_ = true;
    Restyle();
    repaint();
    return true;
}

void CStaticLink::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) Open();
    QLabel::mousePressEvent(event);
}
