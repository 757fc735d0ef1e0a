// The tabbed notebook and its pages.
#pragma once
#include <string>
#include <vector>

#include "Controls.h"

namespace vcl {

class TTabPage : public TWinControl {
public:
    explicit TTabPage(TComponent* owner) : TWinControl(owner, TPeerKind::TabPage) {}
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Pane; }

protected:
    // The caption of its tab.
    std::string DefaultAccessibleName() const override;
};

// Pages below a row of tabs; page areas begin at 4, 24 inside the notebook.
class TTabbedNotebook : public TWinControl {
public:
    explicit TTabbedNotebook(TComponent* owner);
    TTabPage* AddPage(const std::string& caption);
    TTabPage* Page(int i) const { return pages_.at(i); }
    int PageCount() const { return int(pages_.size()); }
    const std::string& PageCaption(int i) const { return captions_.at(i); }
    int PageIndex() const { return pageIndex_; }
    void SetPageIndex(int index);
    void SetTabFont(const TFont& font);
    void UserChangedValue(int value) override;
    TAccessibleRole AccessibleRole() const override { return TAccessibleRole::Grouping; }

protected:
    // Ctrl+Tab and Ctrl+Shift+Tab page forwards and backwards, round.
    bool DialogKey(TKey key, TShiftState shift) override;

private:
    void Relayout();
    std::vector<TTabPage*> pages_;
    std::vector<std::string> captions_;
    TFont tabFont_;
    int pageIndex_ = 0;
};

} // namespace vcl
