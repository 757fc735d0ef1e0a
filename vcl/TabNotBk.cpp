/*
 * Keeps a notebook's pages, captions and current index in step with the tabs its peer shows.
 * pages_ and captions_ run parallel and grow together in AddPage, so one index serves both. User
 * choices and Ctrl+Tab both end in SetPageIndex, which stores the index, passes it to the peer and
 * has Relayout show that page alone.
 */
#include "TabNotBk.h"

#include <string>

#include "Forms.h"
#include "Scheduler.h"

namespace vcl {

std::string TTabPage::DefaultAccessibleName() const
{
    if (auto* notebook = dynamic_cast<const TTabbedNotebook*>(Parent()))
        for (int i = 0; i < notebook->PageCount(); ++i)
            if (notebook->Page(i) == this) return notebook->PageCaption(i);
    return TWinControl::DefaultAccessibleName();
}

// Tabbed notebook -----------------------------------------------------------------------

TTabbedNotebook::TTabbedNotebook(TComponent* owner) : TWinControl(owner, TPeerKind::TabbedNotebook)
{
    SetTabStop(true);
}

TTabPage* TTabbedNotebook::AddPage(const std::string& caption)
{
    NoteActivity(this, "Page", caption);
    auto* page = new TTabPage(Owner());
    page->SetParent(this);
    pages_.push_back(page);
    captions_.push_back(caption);
    peer_->SetTabs(captions_, tabFont_);
    Relayout();
    return page;
}

void TTabbedNotebook::SetTabFont(const TFont& font)
{
    NoteActivity(this, "TabFont", font.Name);
    tabFont_ = font;
    peer_->SetTabs(captions_, tabFont_);
}

void TTabbedNotebook::SetPageIndex(int index)
{
    if (index < 0 || index >= PageCount()) return;
    if (index != pageIndex_) NoteActivity(this, "PageIndex", std::to_string(index));
    // The focus on the page that goes away moves to the tabs.
    if (index != pageIndex_ && pages_[pageIndex_]->Peer()->HoldsFocus()) SetFocus();
    // Stored before Relayout(), which reads it to choose the visible page. The focus has to leave
    // the old page before that hides it.
    pageIndex_ = index;
    peer_->SetPageIndex(index);
    Relayout();
}

void TTabbedNotebook::Relayout()
{
    // Hidden pages are sized too. A notebook of 300 by 200 gives each page 292 by 172.
    for (int i = 0; i < PageCount(); ++i) {
        pages_[i]->SetBounds(4, 24, Width() - 8, Height() - 28);
        pages_[i]->SetVisible(i == pageIndex_);
    }
}

void TTabbedNotebook::UserChangedValue(int value)
{
    NoteActivity();
    if (!TakesInput()) {
        peer_->SetPageIndex(pageIndex_);
        return;
    }
    Application->Guard([&] { SetPageIndex(value); });
}

bool TTabbedNotebook::DialogKey(TKey key, TShiftState shift)
{
    if (key != TKey::Tab || !Contains(shift, TShiftState::ssCtrl) || Contains(shift, TShiftState::ssAlt) || PageCount() == 0)
        return false;
    const int step = Contains(shift, TShiftState::ssShift) ? -1 : 1;
    // Adding PageCount() wraps backwards: from page 0 of 3, (0 - 1 + 3) % 3 = 2.
    SetPageIndex((pageIndex_ + step + PageCount()) % PageCount());
    return true;
}

} // namespace vcl
