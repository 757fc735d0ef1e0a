// Popup menus and their items. Here the items exist to be clicked from code.
#pragma once
#include <string>
#include <vector>

#include "Classes.h"
#include "Scheduler.h"

namespace vcl {

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
    std::string Caption;
    bool Enabled = true;
    TNotifyEvent OnClick;
    void Add(TMenuItem* item) { items_.push_back(item); }
    const std::vector<TMenuItem*>& Items() const { return items_; }
    void Click()
    {
        NoteActivity(this, "OnClick", "");
        if (Enabled && OnClick) OnClick(this);
    }

private:
    std::vector<TMenuItem*> items_;
};

// Attached to no control, it is never shown.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner) : TComponent(owner) {}
    void Add(TMenuItem* item) { items_.push_back(item); }
    const std::vector<TMenuItem*>& Items() const { return items_; }

private:
    std::vector<TMenuItem*> items_;
};

} // namespace vcl
