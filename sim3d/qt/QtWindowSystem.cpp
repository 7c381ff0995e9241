/*
 * Maps window ids to Qt widgets and draws views late, when their image is needed. A drawView call
 * from outside only marks the window as outstanding and asks Qt for a paint. When the image is
 * then fetched, finishDrawing sets drawingNow_ and calls RedrawWindowView, which comes back into
 * drawView, and this time the scene is rendered and stored. Most calls look their window up
 * through entry(), which also drops records whose widget is gone.
 */
#include "sim3d/qt/QtWindowSystem.h"

#include "sim3d/qt/RenderWidget.h"

#include "sim3d/engine/World.h"

#include "gfx/gl/OffscreenRenderer.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

namespace sim3d {

namespace {

QColor colorOf(std::uint32_t colorRef)
{
    // Red sits in the low byte: 0xFF8000 gives red 0, green 128 and blue 255.
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

QString qtext(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

// Paints the last image of a host widget that shows an extra view: the widget is the host's, so the
// image is painted from its paint events.
class QtWindowSystem::ImagePainter : public QObject {
public:
    explicit ImagePainter(QtWindowSystem& owner) : owner_(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets the event go on to the widget as usual.
        if (event->type() != QEvent::Paint) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w) return false;
        // Fetching the image carries out an outstanding draw first, so the scene may be rendered
        // inside this paint event.
        const QImage img = owner_.image(owner_.idOf(w));
        if (img.isNull()) return false;
        QPainter p(w);
        p.drawImage(0, 0, img);
        // Returning true keeps the widget's own paint handler from running and painting over the
        // image.
        return true;
    }

private:
    QtWindowSystem& owner_;
};

// Names must match exactly, including case; one that is not in the table gives the arrow.
Qt::CursorShape cursorShapeFor(std::string_view name)
{
    struct Row {
        std::string_view name;
        Qt::CursorShape shape;
    };
    static constexpr Row rows[] = {
        {"CreateObj", Qt::CrossCursor},           {"DeleteObj", Qt::ForbiddenCursor},
        {"RedirectCamera", Qt::PointingHandCursor}, {"FollowMeCamera", Qt::PointingHandCursor},
        {"SendRobot", Qt::CrossCursor},           {"SendTool", Qt::CrossCursor},
        {"LHandOpen", Qt::OpenHandCursor},        {"LHandClose", Qt::ClosedHandCursor},
        {"RHandOpen", Qt::OpenHandCursor},        {"RHandClose", Qt::ClosedHandCursor},
        {"MoveCamera", Qt::SizeAllCursor},        {"MoveLight", Qt::SizeAllCursor},
    };
    for (const Row& r : rows)
        if (r.name == name) return r.shape;
    return Qt::ArrowCursor;
}

void paintOverlay(QImage& image, const Overlay& overlay)
{
    if (overlay.empty() || image.isNull()) return;
    QPainter p(&image);
    // Steps are painted in list order, so a later one covers an earlier one.
    for (const OverlayStep& step : overlay.steps()) {
        if (const auto* l = std::get_if<OverlayLine>(&step)) {
            p.setPen(QPen(colorOf(l->color), l->width));
            p.drawLine(QPointF(l->x0, l->y0), QPointF(l->x1, l->y1));
        } else if (const auto* t = std::get_if<OverlayText>(&step)) {
            const QString s = qtext(t->text);
            const QFontMetrics fm = p.fontMetrics();
            QPointF at(t->x, t->y);
            // Qt draws text from the left end of its baseline. Centred text keeps y as the
            // baseline and moves left by half its width: 40 wide at x 100 starts at 80. Other text
            // has y as its top: with an ascent of 12, y 50 puts the baseline at 62.
            if (t->centred)
                at.rx() -= fm.horizontalAdvance(s) / 2.0;
            else
                at.ry() += fm.ascent();
            if (t->opaque) {
                // The box is measured back up from the baseline, so in the case of y 50 and ascent
                // 12 its top is at 50 again.
                const QRectF box(at.x(), at.y() - fm.ascent(), fm.horizontalAdvance(s), fm.height());
                p.fillRect(box, Qt::white);
            }
            p.setPen(colorOf(t->color));
            p.drawText(at, s);
        }
    }
}

QtWindowSystem::QtWindowSystem() : painter_(std::make_unique<ImagePainter>(*this)) {}

QtWindowSystem::~QtWindowSystem()
{
    // A host's widgets can outlive this object, so the filter is taken off those still alive
    // before painter_ goes.
    for (auto& [id, e] : windows_)
        if (e.widget) e.widget->removeEventFilter(painter_.get());
}

// Looks a widget up and registers it when it is new, so asking for an id also makes the window
// known to the other calls. A null widget gives kNoWindow and is not registered.
WindowId QtWindowSystem::idOf(QWidget* widget)
{
    if (!widget) return kNoWindow;
    for (auto& [id, e] : windows_)
        if (e.widget == widget) return id;
    // createChildWindow draws from the same counter, so host widgets and child windows cannot
    // share an id.
    const WindowId id = next_++;
    windows_[id].widget = widget;
    return id;
}

QWidget* QtWindowSystem::widget(WindowId window) const
{
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.widget.data();
}

// Finding a record whose widget is gone erases it and returns null. The pointer leads into
// windows_, so it must not be used after the record is erased.
QtWindowSystem::Entry* QtWindowSystem::entry(WindowId window)
{
    auto it = windows_.find(window);
    if (it == windows_.end()) return nullptr;
    if (!it->second.widget) {
        windows_.erase(it);
        return nullptr;
    }
    return &it->second;
}

QImage QtWindowSystem::image(WindowId window)
{
    finishDrawing(window);
    // Looked up afresh because finishDrawing may have erased the record. Without a new drawing
    // this is the last image, or a null one if there has been none.
    auto it = windows_.find(window);
    return it == windows_.end() ? QImage() : it->second.image;
}

void QtWindowSystem::finishDrawing(WindowId window)
{
    Entry* e = entry(window);
    // While one view is being drawn no other draw is started; someone asking for an image then
    // gets the last one stored.
    if (!e || !e->outstanding || drawingNow_ != kNoWindow) return;
    e->outstanding = false;
    // Must be set before the call: drawView compares it with its window and would otherwise only
    // mark the draw as outstanding again.
    drawingNow_ = window;
    RedrawWindowView(window);
    drawingNow_ = kNoWindow;
}

bool QtWindowSystem::discardingMouse(WindowId window) const
{
    auto it = windows_.find(window);
    // The steady clock keeps the waiting time right when the system time is changed.
    return it != windows_.end() && std::chrono::steady_clock::now() < it->second.discardUntil;
}

WindowId QtWindowSystem::createChildWindow(WindowId container, const std::string& className, const std::string& title,
                                           WindowSize size)
{
    Entry* parent = entry(container);
    if (!parent) return kNoWindow;
    const WindowId id = next_++;
    // The container's widget becomes the Qt parent, so deleting the container deletes this window
    // too.
    auto* w = new RenderWidget(*this, id, parent->widget);
    w->setObjectName(QString::fromStdString(className));
    w->setWindowTitle(QString::fromStdString(title));
    w->setGeometry(0, 0, size.width, size.height);
    w->show();
    windows_[id].widget = w;
    return id;
}

void QtWindowSystem::destroyWindow(WindowId window)
{
    // The widget goes first because e points into the record that the next line erases.
    if (Entry* e = entry(window)) delete e->widget.data();
    windows_.erase(window);
}

bool QtWindowSystem::isWindow(WindowId window)
{
    return entry(window) != nullptr;
}

WindowSize QtWindowSystem::clientSize(WindowId window)
{
    Entry* e = entry(window);
    if (!e) return {};
    // Contents margins are left out, so this can be smaller than the size given to resizeWindow;
    // screenRect reports the full widget.
    const QSize s = e->widget->contentsRect().size();
    return {s.width(), s.height()};
}

WindowRect QtWindowSystem::screenRect(WindowId window)
{
    Entry* e = entry(window);
    if (!e) return {};
    const QPoint at = e->widget->mapToGlobal(QPoint(0, 0));
    return {at.x(), at.y(), e->widget->width(), e->widget->height()};
}

void QtWindowSystem::resizeWindow(WindowId window, int width, int height)
{
    if (Entry* e = entry(window)) e->widget->setGeometry(0, 0, width, height);
}

void QtWindowSystem::updateTopLevel(WindowId window)
{
    // repaint() paints before it returns, unlike the update() in drawView, which waits for the
    // event loop.
    if (Entry* e = entry(window)) e->widget->window()->repaint();
}

WindowSize QtWindowSystem::screenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {1024, 768};
    return {screen->size().width(), screen->size().height()};
}

void QtWindowSystem::attachTiltBar(QWidget* window, QScrollBar* bar)
{
    // idOf registers the widget if needed, so a bar can be attached before anything else has named
    // the window.
    Entry* e = entry(idOf(window));
    if (!e) return;
    e->tiltBar = bar;
    if (!bar) return;
    // Signals are blocked so that setting range and value does not look like the user moving the
    // bar.
    QSignalBlocker quiet(bar);
    bar->setRange(0, 100);
    bar->setValue(e->scrollPosition);
}

// An attached bar comes first, then a render widget's own, then that of a scroll area. Other
// widgets have none, and callers must expect null.
QScrollBar* QtWindowSystem::tiltBar(WindowId window)
{
    Entry* e = entry(window);
    if (!e) return nullptr;
    if (e->tiltBar) return e->tiltBar;
    if (auto* render = qobject_cast<RenderWidget*>(e->widget.data())) return render->tiltBar();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(e->widget.data())) return area->verticalScrollBar();
    return nullptr;
}

void QtWindowSystem::showVerticalScrollBar(WindowId window)
{
    Entry* e = entry(window);
    if (!e) return;
    if (auto* render = qobject_cast<RenderWidget*>(e->widget.data())) render->showTiltBar();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(e->widget.data()))
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (QScrollBar* bar = tiltBar(window)) {
        QSignalBlocker quiet(bar);
        bar->setRange(0, 100);
        bar->setValue(e->scrollPosition);
        bar->show();
    }
}

void QtWindowSystem::setVerticalScrollPosition(WindowId window, int position)
{
    Entry* e = entry(window);
    if (!e) return;
    // Kept even without a bar, so that attachTiltBar or showVerticalScrollBar can apply it later.
    // The bar limits what it shows to its range: with 0 to 100 set, position 130 shows as 100
    // while 130 stays stored.
    e->scrollPosition = position;
    if (QScrollBar* bar = tiltBar(window)) {
        QSignalBlocker quiet(bar);
        bar->setValue(position);
    }
}

void QtWindowSystem::setCursor(std::string_view name)
{
    if (cursorWidget_) cursorWidget_->setCursor(cursorShapeFor(name));
}

void QtWindowSystem::captureMouse(WindowId window)
{
    if (Entry* e = entry(window)) {
        e->widget->grabMouse();
        // Remembered because releaseMouse is given no window.
        captured_ = e->widget;
    }
}

void QtWindowSystem::releaseMouse()
{
    if (captured_) captured_->releaseMouse();
    captured_.clear();
}

void QtWindowSystem::centreCursor(WindowId window)
{
    if (Entry* e = entry(window)) QCursor::setPos(e->widget->mapToGlobal(e->widget->rect().center()));
}

void QtWindowSystem::discardMouseInput(WindowId window, int milliseconds)
{
    if (Entry* e = entry(window))
        e->discardUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

int QtWindowSystem::messageBox(WindowId owner, std::string_view text, std::string_view caption, unsigned style)
{
    // An installed answerer is asked first; when it returns no value, the real box is shown.
    if (boxAnswerer_)
        if (const std::optional<int> answer = boxAnswerer_(text, caption, style)) return *answer;
    QMessageBox box(widget(owner));
    box.setWindowTitle(qtext(caption));
    box.setText(qtext(text));
    // Bits 4 to 7 choose the icon and bits 0 to 3 the buttons: 0x24 splits into 0x20 and 0x4. An
    // unlisted icon value shows no icon.
    switch (style & 0xF0) {
    case kBoxIconError: box.setIcon(QMessageBox::Critical); break;
    case kBoxIconWarning: box.setIcon(QMessageBox::Warning); break;
    case kBoxIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    if ((style & 0xF) == kBoxYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Anything but Yes counts as No, including closing the box.
        return box.exec() == QMessageBox::Yes ? kIdYes : kIdNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return kIdOk;
}

void QtWindowSystem::beep()
{
    QApplication::beep();
}

void QtWindowSystem::postToUiThread(std::function<void()> work)
{
    // The work is queued even when called from the UI thread, so it runs after the caller has
    // returned to the event loop. Without an application object it is dropped.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void QtWindowSystem::drawView(WindowId window, gfx::Scene& scene, gfx::Camera& camera, const Overlay& overlay)
{
    Entry* e = entry(window);
    if (!e) return;
    if (drawingNow_ != window) {
        // Drawn when painted: the scene, the camera and the overlay are taken as they are then.
        e->outstanding = true;
        if (!qobject_cast<RenderWidget*>(e->widget.data())) {
            // A host's widget showing an extra view: its paint events paint the image.
            e->widget->removeEventFilter(painter_.get());
            // Removing the filter before installing it leaves it in place once, however many draws
            // are asked for.
            e->widget->installEventFilter(painter_.get());
        }
        // Qt merges pending updates, so several draw requests before the next paint cost one
        // rendering.
        e->widget->update();
        return;
    }
    // Created at the first real drawing, so merely asking for draws needs no renderer.
    if (!renderer_) renderer_ = std::make_unique<gfx::OffscreenRenderer>();
    // The window keeps its previous image when rendering is not possible.
    if (!renderer_->isValid()) return;
    QImage img = renderer_->render(scene, camera, QImage::Format_RGB32);
    // The overlay is painted into the finished picture, so it lies on top of the scene whatever
    // the depth of the objects.
    paintOverlay(img, overlay);
    // Drawn for a paint under way or for someone asking for the image: the widget was given its paint
    // (and a host's widget its painter) when the draw was asked for.
    e->image = std::move(img);
}

}  // namespace sim3d
