#pragma once
// CStaticLink: a text that is a link: underlined in the link colour (blue, purple once visited), with the
// hand pointer over it; a click opens its target (or, without one, its own text) through the desktop. Only
// web and mail addresses are opened; anything else, or an open that fails, beeps and keeps the colour.
//
//   auto* link = new CStaticLink(QString(), dialog);   // the text is the target
//   link->setText("https://korvanta.example");

#include <QLabel>
#include <QUrl>
#include <functional>

class CStaticLink final : public QLabel {
    Q_OBJECT
public:
    explicit CStaticLink(const QString& target, QWidget* parent = nullptr);

    QString Target() const;
    bool Visited() const { return visited_; }
    QColor LinkColor() const;
    // Opens the target; true when it opened.
    bool Open();

    // How an address is opened (default: the desktop); tests replace it.
    std::function<bool(const QUrl&)> openUrl;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Restyle();

    QString target_;
    bool visited_ = false;
};
