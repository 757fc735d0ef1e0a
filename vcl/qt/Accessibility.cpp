// What screen readers see, through Qt's accessibility (AT-SPI on Linux): the
// class library's controls under the names, roles and presses it gives them,
// and only the controls it offers. Qt's own interface serves the sliders,
// which need nothing more; they take the names the peers put into the
// widgets. Here: the tree they walk, the notebook's tabs, the application
// and the windows' news; a control's own widget is ControlAccessible's.
#include <QAccessible>
#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

#include "AccessibleTree.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TabNotBk.h"

namespace vcl::qt {

TControl* PropertyOf(const QObject* o)
{
    return static_cast<TControl*>(o->property(kControlProperty).value<void*>());
}

namespace {

// The control whose own widget w is. A widget that carries the same control
// as its parent (the notebook's row of tabs) is a part of that control's.
TControl* OwnControl(const QWidget* w)
{
    TControl* c = PropertyOf(w);
    if (!c || (w->parentWidget() && PropertyOf(w->parentWidget()) == c)) return nullptr;
    return c;
}

bool IsNotebook(const QWidget* w)
{
    return dynamic_cast<const TTabbedNotebook*>(OwnControl(w)) != nullptr;
}

// The widgets of the controls offered inside w, and its visible parts. A
// notebook is not a level of its own: its row of tabs and its shown page
// stand side by side, as Qt shows a tab widget.
void Offer(const QWidget* w, QList<QWidget*>& offered)
{
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isWindow()) continue;
        if (TControl* c = OwnControl(child)) {
            if (!c->AccessibleShown()) continue;
            if (IsNotebook(child))
                Offer(child, offered);
            else
                offered.append(child);
        } else if (!child->isHidden()) {
            offered.append(child);
        }
    }
}

} // namespace

// Radio buttons are offered in the order they are seen, column by column,
// whatever order they were made in; the other children keep theirs.
QList<QWidget*> OfferedChildren(const QWidget* w)
{
    QList<QWidget*> offered;
    Offer(w, offered);
    QList<int> places;
    QList<QWidget*> radios;
    for (int i = 0; i < offered.size(); ++i)
        if (const TControl* c = OwnControl(offered[i]); c && c->AccessibleRole() == TAccessibleRole::RadioButton) {
            places.append(i);
            radios.append(offered[i]);
        }
    std::stable_sort(radios.begin(), radios.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->x(), a->y()) < std::pair(b->x(), b->y());
    });
    for (int i = 0; i < places.size(); ++i) offered[places[i]] = radios[i];
    return offered;
}

QAccessibleInterface* OfferedParent(const QWidget* w)
{
    QWidget* p = w->parentWidget();
    while (p && IsNotebook(p)) p = p->parentWidget();
    return p ? QAccessible::queryAccessibleInterface(p) : nullptr;
}

// The offered child whose rectangle holds the screen point.
QAccessibleInterface* ChildAt(const QAccessibleInterface* parent, int x, int y)
{
    for (int i = 0, n = parent->childCount(); i < n; ++i)
        if (QAccessibleInterface* c = parent->child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
}

namespace {

// The notebook's row of tabs, each tab a press that shows its page. Qt's own
// interface for a tab bar would also offer its hidden scroll buttons.
class TabListAccessible : public QAccessibleWidget {
public:
    explicit TabListAccessible(QWidget* w) : QAccessibleWidget(w) {}
    ~TabListAccessible() override
    {
        for (QAccessible::Id id : tabs_) QAccessible::deleteAccessibleInterface(id);
    }

    QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }
    // Nothing once the notebook has gone.
    TControl* Notebook() const { return widget() ? PropertyOf(widget()) : nullptr; }

    QAccessible::Role role() const override { return QAccessible::PageTabList; }
    QString text(QAccessible::Text t) const override
    {
        const TControl* notebook = Notebook();
        return t == QAccessible::Name && notebook ? Q(notebook->AccessibleName()) : QAccessibleWidget::text(t);
    }
    QAccessibleInterface* parent() const override { return OfferedParent(widget()); }
    int childCount() const override { return Bar()->count(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessible::Id id = child ? QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)) : 0;
        for (int i = 0; i < int(tabs_.size()); ++i)
            if (tabs_[size_t(i)] == id) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override { return ChildAt(this, x, y); }
    QAccessibleInterface* focusChild() const override
    {
        return Bar()->hasFocus() ? child(Bar()->currentIndex()) : nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> tabs_;
};

class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(TabListAccessible* list, int index) : list_(list), index_(index) {}

    bool isValid() const override { return list_->isValid() && index_ < list_->Bar()->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_->window(); }
    QAccessibleInterface* parent() const override { return list_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name) return QString();
        if (auto* notebook = dynamic_cast<const TTabbedNotebook*>(list_->Notebook()); notebook && index_ < notebook->PageCount())
            return Q(notebook->PageCaption(index_));
        return list_->Bar()->tabText(index_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        const QTabBar* bar = list_->Bar();
        QAccessible::State s;
        s.selectable = true;
        s.selected = bar->currentIndex() == index_;
        s.focusable = bar->focusPolicy() != Qt::NoFocus;
        s.focused = s.selected && bar->hasFocus();
        s.invisible = !bar->isVisible();
        s.disabled = !bar->isEnabled();
        return s;
    }
    QRect rect() const override
    {
        const QRect r = list_->Bar()->tabRect(index_);
        return QRect(list_->Bar()->mapToGlobal(r.topLeft()), r.size());
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // Choosing a page by its tab, as a click on the tab chooses it.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction()) return;
        QPointer<QWidget> bar = list_->Bar();
        const int index = index_;
        QMetaObject::invokeMethod(
            bar, [bar, index] {
                if (TControl* notebook = bar ? PropertyOf(bar) : nullptr) notebook->UserChangedValue(index);
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TabListAccessible* list_;
    int index_;
};

QAccessibleInterface* TabListAccessible::child(int index) const
{
    if (index < 0 || index >= Bar()->count()) return nullptr;
    // One interface per tab for the bar's life, so that a tab keeps its path.
    while (int(tabs_.size()) <= index)
        tabs_.push_back(QAccessible::registerAccessibleInterface(
            new TabAccessible(const_cast<TabListAccessible*>(this), int(tabs_.size()))));
    return QAccessible::accessibleInterface(tabs_[size_t(index)]);
}

// The application offers the windows that are shown.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return int(Windows().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QObjectList windows = Windows();
        return index >= 0 && index < windows.size() ? QAccessible::queryAccessibleInterface(windows.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(Windows().indexOf(child->object())) : -1;
    }

private:
    static QObjectList Windows()
    {
        QObjectList list;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (!w->isVisible() || w->type() == Qt::Popup || w->type() == Qt::Desktop) continue;
            if (QAccessibleInterface* root = w->accessibleRoot(); root && root->object()) list.append(root->object());
        }
        return list;
    }
};

// One line of a window's news: no control of its own, never among the
// window's children, shown once (AT-SPI's showing state), which is how a
// screen reader learns of a notification and reads it out. Each line is an
// object of its own: a screen reader may read an object's name only later,
// and must then still find the line it was told of.
class NewsAccessible : public QAccessibleInterface {
public:
    NewsAccessible(QWidget* window, const QString& line) : window_(window), line_(line) {}

    bool isValid() const override { return !window_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? line_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = window_.isNull() || !window_->isVisible();
        return s;
    }
    QRect rect() const override { return QRect(); }

private:
    QPointer<QWidget> window_;
    QString line_;
};

// The lines a screen reader may still be reading, per window, oldest first.
constexpr int kNewsKept = 8;
std::vector<std::pair<QWidget*, QAccessible::Id>>& News()
{
    static std::vector<std::pair<QWidget*, QAccessible::Id>> list;
    return list;
}

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (object == qApp) return new ApplicationAccessible;
    if (!object || !object->isWidgetType()) return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (PropertyOf(w) && qobject_cast<QTabBar*>(w)) return new TabListAccessible(w);
    TControl* c = OwnControl(w);
    if (!c) return nullptr;
    // Decided by the kind the peer was made for, which the control has from
    // its first moment on. The sliders keep Qt's interface, which serves them
    // well; their values go through the control's funnel, which asks whether
    // it takes input. A bevel is a decoration, offered to no one.
    switch (c->PeerKind()) {
    case TPeerKind::TrackBar:
    case TPeerKind::Bevel: return nullptr;
    default: return NewControlAccessible(w);
    }
}

} // namespace

void InstallAccessibility() { QAccessible::installFactory(Factory); }

void Announce(QWidget* window, const QString& line)
{
    auto& list = News();
    int kept = 0;
    for (auto it = list.end(); it != list.begin();) {
        --it;
        if (it->first != window || ++kept < kNewsKept) continue;
        QAccessible::deleteAccessibleInterface(it->second);
        it = list.erase(it);
    }
    auto* news = new NewsAccessible(window, line);
    list.emplace_back(window, QAccessible::registerAccessibleInterface(news));
    QAccessibleEvent shown(news, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void ForgetAnnouncer(QWidget* window)
{
    auto& list = News();
    for (auto it = list.begin(); it != list.end();)
        if (it->first == window) {
            QAccessible::deleteAccessibleInterface(it->second);
            it = list.erase(it);
        } else {
            ++it;
        }
}

} // namespace vcl::qt
