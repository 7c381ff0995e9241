/*
 * Turns a command id into the picture and texts its tool-bar action shows. The id leads to an SVG
 * resource name, by station arithmetic or through the picture map, and Picture wraps that name in
 * an icon engine that calls Render for the size it needs. DressToolBarAction reads the id from the
 * action's data, so the action must carry it beforehand, as CommandTable::Add sees to.
 */
#include "shell/base/CommandIcons.h"

#include <QAction>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <map>
#include <memory>

#include "core/base/CommandText.h"
#include "platform/StringTable.h"
#include "shell/base/CommandIds.h"
#include "shell/base/DeferredIconEngine.h"
#include "shell/base/ShellStrings.h"

namespace {

// Bare names: Picture adds the folder and the extension. Verify and VerifyDialog share one
// picture, and an id missing here gets a null icon.
const std::map<int, const char*> kPictures = {
    {cmd::FileNew, "file-new"},           {cmd::FileOpen, "file-open"},
    {cmd::FileSave, "file-save"},         {cmd::EditCut, "edit-cut"},
    {cmd::EditCopy, "edit-copy"},         {cmd::EditPaste, "edit-paste"},
    {cmd::Renumber, "edit-renumber"},     {cmd::FilePrint, "file-print"},
    {cmd::Verify, "program-verify"},      {cmd::VerifyDialog, "program-verify"},
    {cmd::RunContinue, "program-run"},    {cmd::Pause, "program-pause"},
    {cmd::Stop, "program-stop"},          {cmd::SetCheckHome, "machine-home"},
    {cmd::Show3D, "view-3d"},             {cmd::RedirectCamera, "camera-redirect"},
    {cmd::FollowCamera, "camera-follow"}, {cmd::DragImage, "view-drag"},
    {cmd::SaveCamera, "camera-save"},     {cmd::ToolToCorner, "tool-to-corner"},
    {cmd::ToolToPoint, "tool-to-point"},  {cmd::ResetPart, "part-reset"},
    {cmd::CutAway, "view-cutaway"},       {cmd::ResetWorkcell, "cell-reset"},
    {cmd::Drawbar, "atc-drawbar"},        {cmd::ConfigureAtc, "atc-configure"},
    {cmd::ConfigureTurret, "turret-configure"},
    {cmd::VerifySolid, "verify-solid"},   {cmd::VerifyCenterline, "verify-centerline"},
    {cmd::VerifyFaster, "verify-faster"}, {cmd::VerifySlower, "verify-slower"},
    {cmd::VerifyZoomIn, "zoom-in"},       {cmd::VerifyZoomOut, "zoom-out"},
    {cmd::VerifyRotateCw, "rotate-cw"},   {cmd::VerifyRotateCcw, "rotate-ccw"},
    {cmd::VerifyTiltUp, "tilt-up"},       {cmd::VerifyTiltDown, "tilt-down"},
    {cmd::VerifySettings, "verify-settings"}, {cmd::VerifyRedraw, "verify-redraw"},
    {cmd::VerifyStopRedraw, "verify-stop"},   {cmd::VerifyReset, "verify-reset"},
};

// Draws on a transparent square so that the bar's background shows through. A number of 0 leaves
// out the disc, which is what plain commands pass.
QPixmap Render(QSvgRenderer& renderer, int size, int number)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    if (number > 0) {
        // The station's number in a white disc at the lower right.
        const double d = size * 0.55;
        // At size 48 the disc is 26.4 wide with its corner at 21.6, its outline 2 wide and the
        // digits 19 pixels high; below size 24 the outline stays 1 wide.
        const QRectF disc(size - d, size - d, d, d);
        painter.setPen(QPen(QColor(0x26, 0x32, 0x38), std::max(1.0, size / 24.0)));
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(static_cast<int>(d * 0.72));
        painter.setFont(font);
        painter.drawText(disc, Qt::AlignCenter, QString::number(number));
    }
    return picture;
}

QIcon Picture(const char* name, int number)
{
    const QString file = QString(":/icons/%1.svg").arg(QString::fromLatin1(name));
    if (!QFile::exists(file)) return {};
    // Read and drawn when a tool bar first shows the picture (a hidden bar never does).
    auto renderer = std::make_shared<std::unique_ptr<QSvgRenderer>>();
    // The lambda's copies share one holder, so the first size drawn parses the SVG and later sizes
    // reuse it. An SVG that cannot be parsed gives a null pixmap.
    return QIcon(new DeferredIconEngine({16, 20, 24, 32, 48, 64}, [file, number, renderer](int size) {
        if (!*renderer) *renderer = std::make_unique<QSvgRenderer>(file);
        return (*renderer)->isValid() ? Render(**renderer, size, number) : QPixmap();
    }));
}

}  // namespace

QIcon ProgramIcon()
{
    return Picture("program", 0);
}

// With turret the ids 32964 to 32971 are stations 1 to 8, without it 32964 to 32967 are stations 1
// to 4. Id 32970 is thus station 7 of a turret, but otherwise goes on to the map, which does not
// name it.
QIcon CommandIcon(int id, bool turret)
{
    // Stations of the tool changer (four) and of the turret (eight) share their ids.
    if (id >= cmd::AtcStation1 && id < cmd::AtcStation1 + (turret ? 8 : 4))
        return Picture(turret ? "turret-station" : "atc-station", id - cmd::AtcStation1 + 1);
    const auto it = kPictures.find(id);
    return it == kPictures.end() ? QIcon() : Picture(it->second, 0);
}

void DressToolBarAction(QAction* action, bool turret)
{
    if (!action) return;
    const int id = action->data().toInt();
    // An icon the action already has is kept.
    if (action->icon().isNull()) action->setIcon(CommandIcon(id, turret));
    RegisterShellStrings();
    const bool known = plat::StringTable::global().find(static_cast<std::uint32_t>(id)).has_value();
    // An id the string table lacks takes its name from the menu text: "&New\tCtrl+N" becomes
    // "New".
    QString name = known ? QString::fromStdString(LoadCommandName(static_cast<std::uint32_t>(id)))
                         : action->text().section('\t', 0, 0).remove('&');
    if (action->text().isEmpty()) action->setText(name);
    action->setToolTip(name);
    if (known) action->setStatusTip(QString::fromStdString(LoadCommandPrompt(static_cast<std::uint32_t>(id))));
}
