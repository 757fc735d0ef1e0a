// What screen readers see, through Qt's accessibility (AT-SPI on Linux): the
// class library's controls under the names, roles and presses it gives them,
// and only the controls it offers. Qt's own interfaces serve the edit box
// and the sliders, which need nothing more; they take the names the peers
// put into the widgets.
#include <QAccessible>
#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTextCursor>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

#include "Forms.h"
#include "QtPeer.h"

namespace vcl::qt {

namespace {

TControl* PropertyOf(const QObject* o)
{
    return static_cast<TControl*>(o->property(kControlProperty).value<void*>());
}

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

QList<QWidget*> OfferedChildren(const QWidget* w)
{
    QList<QWidget*> offered;
    Offer(w, offered);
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

// What a dialog asks or says: the texts it shows, in order. Screen readers
// read a dialog's description with its name; the short question alone would
// not be read, being too few words to pass for a message.
void ShownTexts(const TControl* c, std::string& out)
{
    auto* w = dynamic_cast<const TWinControl*>(c);
    if (!w) return;
    for (const TControl* child : w->Controls()) {
        if (!child->AccessibleShown()) continue;
        if (dynamic_cast<const TStaticText*>(child) || dynamic_cast<const TLabel*>(child)) {
            if (const std::string text = child->Text(); !text.empty()) out += (out.empty() ? "" : " ") + text;
        }
        ShownTexts(child, out);
    }
}

// Every widget of a control built on a plain widget, a push button, a group
// box or a plain-text editor. The control may still be under construction
// when Qt first asks (a caption written by a constructor), so everything
// that depends on its kind is decided when asked.
class ControlAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    ControlAccessible(QWidget* w, TControl* c) : QAccessibleWidget(w), control_(c) {}

    QAccessible::Role role() const override
    {
        if (auto* form = dynamic_cast<const TForm*>(control_)) return form->Modal() ? QAccessible::Dialog : QAccessible::Window;
        if (dynamic_cast<const TButton*>(control_)) return QAccessible::PushButton;
        // Qt would call a radio button that is not auto-exclusive a check box.
        if (dynamic_cast<const TRadioButton*>(control_)) return QAccessible::RadioButton;
        if (dynamic_cast<const TLabel*>(control_) || dynamic_cast<const TStaticText*>(control_)) return QAccessible::StaticText;
        if (Editor()) return QAccessible::EditableText;
        if (dynamic_cast<const TGroupBox*>(control_)) return QAccessible::Grouping;
        if (dynamic_cast<const TTabbedNotebook*>(control_)) return QAccessible::Grouping;
        if (dynamic_cast<const TTabPage*>(control_)) return QAccessible::Pane;
        return QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return Q(control_->AccessibleName());
        if (t == QAccessible::Value && Editor()) return All();
        if (auto* form = dynamic_cast<const TForm*>(control_); form && form->Modal() && t == QAccessible::Description) {
            std::string texts;
            ShownTexts(form, texts);
            return Q(texts);
        }
        return QAccessibleWidget::text(t);
    }

    QAccessibleInterface* parent() const override
    {
        return widget()->isWindow() ? QAccessibleWidget::parent() : OfferedParent(widget());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto* form = dynamic_cast<const TForm*>(control_)) s.modal = form->Modal();
        if (auto* button = dynamic_cast<const TButton*>(control_)) s.defaultButton = button->Default();
        if (auto* radio = dynamic_cast<const TRadioButton*>(control_)) {
            s.checkable = true;
            s.checked = radio->Checked();
        }
        if (Editor()) {
            s.editable = !Editor()->isReadOnly();
            s.multiLine = true;
        }
        return s;
    }

    // The editor's insides (its viewport and scroll bars) are not controls.
    int childCount() const override { return Leaf() ? 0 : int(OfferedChildren(widget()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (Leaf()) return nullptr;
        const QList<QWidget*> children = OfferedChildren(widget());
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (Leaf() || !child || !child->object() || !child->object()->isWidgetType()) return -1;
        return int(OfferedChildren(widget()).indexOf(static_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override { return ChildAt(this, x, y); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (Editor() && t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (Editor() && t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // A press reaches the control's funnel after the screen reader's call has
    // been answered: a click may open a modal window.
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (Pressable()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !Pressable()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        TControl* c = control_;
        QMetaObject::invokeMethod(widget(), [c] { c->UserPress(); }, Qt::QueuedConnection);
    }

    // The editor's text --------------------------------------------------------
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        const QTextCursor c = Editor()->textCursor();
        if (index == 0 && c.hasSelection()) {
            *start = c.selectionStart();
            *end = c.selectionEnd();
        }
    }
    int selectionCount() const override { return Editor()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index != 0) return;
        QTextCursor c = Editor()->textCursor();
        c.clearSelection();
        Editor()->setTextCursor(c);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0) return;
        Editor()->setTextCursor(Range(start, end));
    }
    int cursorPosition() const override { return Editor()->textCursor().position(); }
    void setCursorPosition(int position) override { Editor()->setTextCursor(Range(position, position)); }
    QString text(int start, int end) const override { return All().mid(start, end - start); }
    int characterCount() const override { return int(All().size()); }
    QRect characterRect(int offset) const override
    {
        QRect r = Editor()->cursorRect(Range(offset, offset));
        const QString all = All();
        if (offset >= 0 && offset < all.size()) r.setWidth(Editor()->fontMetrics().horizontalAdvance(all.at(offset)));
        return r.translated(Editor()->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Editor()->cursorForPosition(Editor()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int start, int) override
    {
        const QTextCursor keep = Editor()->textCursor();
        Editor()->setTextCursor(Range(start, start));
        Editor()->ensureCursorVisible();
        Editor()->setTextCursor(keep);
    }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }
    // Edits arrive as the user's typing does, through the change funnel.
    void deleteText(int start, int end) override { Range(start, end).removeSelectedText(); }
    void insertText(int offset, const QString& text) override { Range(offset, offset).insertText(text); }
    void replaceText(int start, int end, const QString& text) override { Range(start, end).insertText(text); }

private:
    QPlainTextEdit* Editor() const { return qobject_cast<QPlainTextEdit*>(widget()); }
    bool Leaf() const { return Editor() || qobject_cast<QAbstractButton*>(widget()) || qobject_cast<QLabel*>(widget()); }
    bool Pressable() const { return dynamic_cast<const TButton*>(control_) || dynamic_cast<const TRadioButton*>(control_); }
    QString All() const { return Editor()->toPlainText(); }
    QTextCursor Range(int start, int end) const
    {
        QTextCursor c(Editor()->document());
        const int last = c.document()->characterCount() - 1;
        c.setPosition(std::clamp(start, 0, last));
        c.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
        return c;
    }

    TControl* control_;
};

// The notebook's row of tabs, each tab a press that shows its page. Qt's own
// interface for a tab bar would also offer its hidden scroll buttons.
class TabListAccessible : public QAccessibleWidget {
public:
    TabListAccessible(QWidget* w, TControl* notebook) : QAccessibleWidget(w), notebook_(notebook) {}
    ~TabListAccessible() override
    {
        for (QAccessible::Id id : tabs_) QAccessible::deleteAccessibleInterface(id);
    }

    QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }
    TControl* Notebook() const { return notebook_; }

    QAccessible::Role role() const override { return QAccessible::PageTabList; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? Q(notebook_->AccessibleName()) : QAccessibleWidget::text(t);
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
    TControl* notebook_;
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
        TControl* notebook = list_->Notebook();
        const int index = index_;
        QMetaObject::invokeMethod(
            list_->Bar(), [notebook, index] {
                if (notebook->TakesInput()) notebook->UserChangedValue(index);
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
    if (TControl* notebook = PropertyOf(w); notebook && qobject_cast<QTabBar*>(w)) return new TabListAccessible(w, notebook);
    TControl* c = OwnControl(w);
    if (!c) return nullptr;
    // The edit box and the sliders keep Qt's interfaces, which serve them well.
    const bool ours = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                      qobject_cast<QGroupBox*>(w) || qstrcmp(w->metaObject()->className(), "QWidget") == 0;
    return ours ? new ControlAccessible(w, c) : nullptr;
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
