#pragma once
// VerifySheetBase: what the mills' and the lathes' verification set-up sheets share: the "View", "Stock" and
// "Options" pages in tabs over OK and Cancel, leaving a page only when it takes its values, the first page
// shown once the sheet has its size, and OK taking the values of the page on show.

#include <QDialog>
#include <QSize>

class CPropertyPageBase;
class QTabWidget;

class VerifySheetBase : public QDialog {
  Q_OBJECT
 public:
  ~VerifySheetBase() override;

  int ActivePage() const;
  bool SetActivePage(int index);
  QTabWidget* Tabs() const { return tabs_; }

  void accept() override;

 protected:
  explicit VerifySheetBase(QWidget* parent);

  // The three pages in their tabs (the sheet takes them), the sheet `size`, opening on `firstPage` (the first
  // where there is no such page).
  void ShowPages(QWidget* view, QWidget* stock, QWidget* options, QSize size, int firstPage);
  CPropertyPageBase* PageAt(int index) const;
  // Every page took its values on OK.
  virtual void PagesTaken() {}

  int lastActive_ = 0;  // the page on show when the sheet closed

 private:
  void OnTabChanged(int index);

  QTabWidget* tabs_ = nullptr;
  int current_ = -1;
  bool reverting_ = false;
};
