#pragma once
// CListTools: the owner-drawn list of the tool library's tools, one line of 80 pixels per tool: its silhouette,
// every tool at one common scale, hanging from the library's shaft height, and the caption "Tool %02d" in a band
// at the bottom. Each line's text is the tool number; the tools are read from the library the list was filled
// from, which must outlive the list (the dialogs' working copy).
//
//   list->Fill(&library, 0);            // every tool from 0
//   list->SetShaftHeight(library.UpdateShaftHeight());
//   list->Rescale();                    // the common scale over the lines, repainted when it changed

#include <QListWidget>

class CToolLibrary;
class CTool;

class CListTools final : public QListWidget {
    Q_OBJECT
public:
    enum FillFlags : int { kDefinedOnly = 0x1, kFromOne = 0x2 };
    static constexpr int kItemHeight = 80;

    explicit CListTools(QWidget* parent = nullptr);

    // One line per tool i from 0 (from 1 with kFromOne), only tools with a type with kDefinedOnly. 0 when a
    // line could not be added.
    int Fill(CToolLibrary* library, int flags);
    // The tool of a line (null when there is none).
    CTool* ToolAt(int row) const;
    int ToolNumberAt(int row) const;
    int RowOfTool(int tool) const;
    // Repaints one line (after its tool changed).
    void RedrawLine(int row);

    void SetShaftHeight(double height) { shaftHeight_ = height; }
    double ShaftHeight() const { return shaftHeight_; }
    double Scale() const { return scale_; }
    // The scale over all lines (the largest height and width, in the first line's picture area); repaints when
    // it changed by more than the geometry tolerance. An empty list keeps its scale.
    void Rescale();
    // The picture area of a line's rectangle: less the caption band, 2 pixels in.
    static QRect PictureArea(const QRect& line);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Delegate;
    CToolLibrary* library_ = nullptr;
    double shaftHeight_ = 1;
    double scale_ = 0;
};
