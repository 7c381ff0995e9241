/*
 * Holds the two mouse-driven controls of the settings pages. The preview paints its player's
 * picture and turns mouse and key events into callbacks, leaving all changes of the view to the
 * page that set them; a drag runs from a left press to a release or Esc, with dragging_ telling
 * whether one is open. The colour well shows one colour and opens a palette on a click, and a
 * choice there is stored first and then signalled with the well's id.
 */
#include "verify/turning/ui/TurnPreviewButton.h"

#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Red is in the low byte: 0x0000FF is red and 0xFF0000 is blue, the reverse of the usual RGB
// notation. ColourRefOf packs the bytes the same way.
QColor QColorOf(ColourRef c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }
ColourRef ColourRefOf(const QColor& c) {
  return static_cast<ColourRef>(c.red()) | (static_cast<ColourRef>(c.green()) << 8) |
         (static_cast<ColourRef>(c.blue()) << 16);
}

}  // namespace

namespace lathe {

CVerPreviewButton::CVerPreviewButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName("1048");
  setText("Preview");
  setCursor(Qt::SizeAllCursor);
  setFocusPolicy(Qt::ClickFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(200, 150);
}

void CVerPreviewButton::Invalidate(const PixelRect*) {
  // Queued because a caller may be on another thread, while update must run on the widget's own.
  QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

void CVerPreviewButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!canvas_ || canvas_->Width() != width() || canvas_->Height() != height())
    canvas_ = PixelCanvas::Create(width(), height(), TurnColours::background.load());
  // Without a player or a canvas the face is plain background, with no frame.
  if (!player_ || !canvas_) {
    painter.fillRect(rect(), QColorOf(TurnColours::background.load()));
    return;
  }
  canvas_->Fill(TurnColours::background.load());
  player_->Paint(*canvas_, nullptr);
  const QImage image(reinterpret_cast<const uchar*>(canvas_->Pixels()), canvas_->Width(), canvas_->Height(),
                     canvas_->Width() * 4, QImage::Format_RGB32);
  painter.drawImage(0, 0, image);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CVerPreviewButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Remembered before setFocus takes the focus for the drag's Esc key, so that EndDrag can give
    // it back.
    focusBefore_ = QApplication::focusWidget();
    setFocus();
    grabMouse();
    dragging_ = true;
    last_ = event->pos();
    if (dragStarted) dragStarted();
  } else if (event->button() == Qt::RightButton && zoomed) {
    zoomed((event->modifiers() & Qt::ShiftModifier) != 0);
  }
}

// Qt sends a double click in place of the second press, so without this a quick second press would
// neither start a drag nor zoom.
void CVerPreviewButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CVerPreviewButton::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !player_) return;
  const QPoint at = event->pos();
  const int dx = at.x() - last_.x(), dy = at.y() - last_.y();
  if (dx == 0 && dy == 0) return;
  // The world offset that moves the picture with the mouse.
  const WorldPoint a = player_->PixelToWorld({0, 0}), b = player_->PixelToWorld({dx, dy});
  if (panned) panned(a.x - b.x, a.y - b.y);
  // Each event reports the step since the one before, not the distance from the drag's start.
  last_ = at;
}

// Shared by the release and by Esc; the mouse grab must be given up in both, or the other widgets
// would get no mouse events.
void CVerPreviewButton::EndDrag() {
  dragging_ = false;
  releaseMouse();
  if (focusBefore_) focusBefore_->setFocus();
}

void CVerPreviewButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging_) EndDrag();
}

void CVerPreviewButton::keyPressEvent(QKeyEvent* event) {
  // Esc after a drag began puts the view back; before any drag it is the sheet's.
  if (event->key() == Qt::Key_Escape && dragging_) {
    // Ending the drag first lowers dragging_, so the button's later release does nothing more.
    EndDrag();
    if (dragCancelled) dragCancelled();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void CVerPreviewButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  if (resized) resized();
}

}  // namespace lathe

TurnColourWell::TurnColourWell(int id, ColourRef colour, QWidget* parent)
    : QAbstractButton(parent), id_(id), colour_(colour) {
  setObjectName(QString::number(id));
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(56, 22);
  connect(this, &QAbstractButton::clicked, this, &TurnColourWell::OpenPalette);
}

void TurnColourWell::SetColour(ColourRef colour) {
  // Keeps the three colour bytes and drops anything above them. No signal is sent from here, so
  // setting a well from code does not look like a user's choice.
  colour_ = colour & 0xFFFFFF;
  update();
}

void TurnColourWell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
  // The wider right margin leaves room for the mark: in a well 56 wide the swatch covers pixels 5
  // to 38 and the triangle starts at 43.
  const QRect swatch = rect().adjusted(5, 5, -17, -5);
  painter.fillRect(swatch, QColorOf(colour_));
  painter.setPen(Qt::black);
  painter.drawRect(swatch.adjusted(0, 0, -1, -1));
  // The drop-down mark.
  const int x = rect().right() - 12, y = rect().center().y() - 2;
  painter.setBrush(palette().color(QPalette::ButtonText));
  painter.setPen(Qt::NoPen);
  painter.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 7, y), QPoint(x + 3, y + 4)}));
}

void TurnColourWell::OpenPalette() {
  // The sixteen colours of the drawing's pens, then any other.
  static constexpr ColourRef kWell[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                          0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  QMenu menu(this);
  auto* grid = new QWidget(&menu);
  auto* layout = new QGridLayout(grid);
  layout->setSpacing(2);
  layout->setContentsMargins(4, 4, 4, 4);
  for (int i = 0; i < 16; ++i) {
    auto* b = new QToolButton(grid);
    b->setFixedSize(20, 20);
    b->setAutoRaise(true);
    QPixmap swatch(16, 16);
    swatch.fill(QColorOf(kWell[i]));
    b->setIcon(QIcon(swatch));
    const ColourRef c = kWell[i];
    // The menu lives on the stack, and exec below blocks until it closes, so capturing it by
    // reference holds. A button inside a widget action does not close the menu by itself.
    connect(b, &QToolButton::clicked, &menu, [this, &menu, c] {
      menu.close();
      SetColour(c);
      emit colourChosen(id_, c);
    });
    // Two rows of eight: index 9 goes to row 1, column 1.
    layout->addWidget(b, i / 8, i % 8);
  }
  auto* action = new QWidgetAction(&menu);
  action->setDefaultWidget(grid);
  menu.addAction(action);
  menu.addSeparator();
  QAction* other = menu.addAction("&Other...");
  connect(other, &QAction::triggered, this, [this] {
    const QColor c = QColorDialog::getColor(QColorOf(colour_), this);
    // A cancelled dialog returns an invalid colour; the well then keeps its own and signals
    // nothing.
    if (!c.isValid()) return;
    SetColour(ColourRefOf(c));
    emit colourChosen(id_, colour_);
  });
  menu.exec(mapToGlobal(rect().bottomLeft()));
}
