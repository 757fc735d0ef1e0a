// What screen readers see, through Qt's accessibility (AT-SPI on Linux): the
// class library's controls under the names, roles and presses it gives them,
// and only the controls it offers. Qt's own interface serves the sliders,
// which need nothing more; they take the names the peers put into the
// widgets.
#include <QAccessible>
#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "QtPeer.h"
#include "StdCtrls.h"
#include "TabNotBk.h"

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

// Radio buttons are offered in the order they are seen, column by column,
// whatever order they were made in; the other children keep theirs.
QList<QWidget*> OfferedChildren(const QWidget* w)
{
    QList<QWidget*> offered;
    Offer(w, offered);
    QList<int> places;
    QList<QWidget*> radios;
    for (int i = 0; i < offered.size(); ++i)
        if (dynamic_cast<const TRadioButton*>(OwnControl(offered[i]))) {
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

// The text of a box as a screen reader reads and edits it, whichever of the
// two editor widgets holds it. Edits go in as the user's typing does, so
// they reach the control through its change funnel.
class TextBox {
public:
    explicit TextBox(QWidget* w) : plain_(qobject_cast<QPlainTextEdit*>(w)), line_(qobject_cast<QLineEdit*>(w)) {}
    explicit operator bool() const { return plain_ || line_; }
    bool ReadOnly() const { return plain_ ? plain_->isReadOnly() : line_->isReadOnly(); }
    bool MultiLine() const { return plain_ != nullptr; }
    // Every character as the box holds it (no-break spaces too), at the
    // offsets of the box's own positions.
    QString All() const
    {
        if (!plain_) return line_->text();
        QString all = plain_->document()->toRawText();
        all.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return all;
    }
    int Cursor() const { return plain_ ? plain_->textCursor().position() : line_->cursorPosition(); }
    bool Selection(int& start, int& end) const
    {
        if (plain_) {
            const QTextCursor c = plain_->textCursor();
            start = c.selectionStart();
            end = c.selectionEnd();
            return c.hasSelection();
        }
        start = line_->selectionStart();
        end = line_->selectionEnd();
        return line_->hasSelectedText();
    }
    // The cursor at end, the selection reaching back to start.
    void Select(int start, int end)
    {
        start = Clamp(start);
        end = Clamp(end);
        if (plain_) return plain_->setTextCursor(Range(start, end));
        if (start == end) return line_->setCursorPosition(end);
        line_->setSelection(start, end - start);
    }
    void Replace(int start, int end, const QString& text)
    {
        if (plain_) return Range(Clamp(start), Clamp(end)).insertText(text);
        Select(start, end);
        line_->insert(text);
    }
    QRect CharacterRect(int offset) const
    {
        const QString all = All();
        const int width = offset >= 0 && offset < all.size() ? Metrics().horizontalAdvance(all.at(offset)) : 0;
        if (plain_) {
            QRect r = plain_->cursorRect(Range(Clamp(offset), Clamp(offset)));
            r.setWidth(width);
            return r.translated(plain_->viewport()->mapToGlobal(QPoint(0, 0)));
        }
        // Measured from the cursor, the one place the box tells.
        struct Peek : QLineEdit {
            using QLineEdit::cursorRect;
        };
        const QRect atCursor = (line_->*(&Peek::cursorRect))();
        const int cursor = line_->cursorPosition();
        const int dx = Metrics().horizontalAdvance(all.left(Clamp(offset))) - Metrics().horizontalAdvance(all.left(cursor));
        return QRect(line_->mapToGlobal(QPoint(atCursor.center().x() + dx, atCursor.top())), QSize(width, atCursor.height()));
    }
    int OffsetAt(const QPoint& global) const
    {
        if (plain_) return plain_->cursorForPosition(plain_->viewport()->mapFromGlobal(global)).position();
        return line_->cursorPositionAt(line_->mapFromGlobal(global));
    }
    // The line of a multi-line box as it shows it, wrapped at its width:
    // [start, end), the line break that ends a paragraph included.
    bool Line(int offset, int& start, int& end) const
    {
        if (!plain_) return false;
        QTextDocument* doc = plain_->document();
        const int at = Clamp(offset);
        const QTextBlock block = doc->findBlock(at);
        if (!block.isValid()) return false;
        if (auto* layout = qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout())) layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() == 0) return false;
        const QTextLine line = lines->lineForTextPosition(at - block.position());
        if (!line.isValid()) return false;
        start = block.position() + line.textStart();
        end = start + line.textLength();
        if (line.lineNumber() == lines->lineCount() - 1 && block.next().isValid()) end = block.next().position();
        return true;
    }
    void ScrollTo(int offset)
    {
        if (!plain_) return;
        const QTextCursor keep = plain_->textCursor();
        plain_->setTextCursor(Range(offset, offset));
        plain_->ensureCursorVisible();
        plain_->setTextCursor(keep);
    }

private:
    QFontMetrics Metrics() const { return plain_ ? plain_->fontMetrics() : line_->fontMetrics(); }
    int Clamp(int offset) const
    {
        const int last = plain_ ? plain_->document()->characterCount() - 1 : int(line_->text().size());
        return std::clamp(offset, 0, std::max(0, last));
    }
    QTextCursor Range(int start, int end) const
    {
        QTextCursor c(plain_->document());
        c.setPosition(start);
        c.setPosition(end, QTextCursor::KeepAnchor);
        return c;
    }
    QPlainTextEdit* plain_;
    QLineEdit* line_;
};

// Every widget of a control built on a plain widget, a push button, a group
// box or an editor. The control may still be under construction when Qt
// first asks (a caption written by a constructor), and a widget outlives its
// control for a moment as it goes, so the control is looked up, and
// everything that depends on its kind decided, when asked.
class ControlAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit ControlAccessible(QWidget* w) : QAccessibleWidget(w) {}

    QAccessible::Role role() const override
    {
        const TControl* c = Control();
        if (auto* form = dynamic_cast<const TForm*>(c)) return form->Modal() ? QAccessible::Dialog : QAccessible::Window;
        if (dynamic_cast<const TButton*>(c)) return QAccessible::PushButton;
        // Qt would call a radio button that is not auto-exclusive a check box.
        if (dynamic_cast<const TRadioButton*>(c)) return QAccessible::RadioButton;
        if (dynamic_cast<const TLabel*>(c) || dynamic_cast<const TStaticText*>(c)) return QAccessible::StaticText;
        if (Box()) return QAccessible::EditableText;
        if (dynamic_cast<const TGroupBox*>(c)) return QAccessible::Grouping;
        if (dynamic_cast<const TTabbedNotebook*>(c)) return QAccessible::Grouping;
        if (dynamic_cast<const TTabPage*>(c)) return QAccessible::Pane;
        return QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override
    {
        const TControl* c = Control();
        if (t == QAccessible::Name && c) return Q(c->AccessibleName());
        if (t == QAccessible::Value && Box()) return Box().All();
        if (auto* form = dynamic_cast<const TForm*>(c); form && form->Modal() && t == QAccessible::Description) {
            std::string texts;
            ShownTexts(form, texts);
            return Q(texts);
        }
        return QAccessibleWidget::text(t);
    }
    // Values go in through the text interface, which asks the control.
    void setText(QAccessible::Text, const QString&) override {}

    QAccessibleInterface* parent() const override
    {
        return widget()->isWindow() ? QAccessibleWidget::parent() : OfferedParent(widget());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const TControl* c = Control();
        if (auto* form = dynamic_cast<const TForm*>(c)) s.modal = form->Modal();
        if (auto* button = dynamic_cast<const TButton*>(c)) s.defaultButton = button->Default();
        if (auto* radio = dynamic_cast<const TRadioButton*>(c)) {
            s.checkable = true;
            s.checked = radio->Checked();
        }
        if (const TextBox box = Box()) {
            // A box behind a modal window takes no edit: it says so.
            s.editable = Editable();
            s.readOnly = !s.editable;
            s.multiLine = box.MultiLine();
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
        if (Box() && t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (Box() && t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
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
        QPointer<QWidget> w = widget();
        QMetaObject::invokeMethod(
            widget(), [w] {
                if (TControl* c = w ? PropertyOf(w) : nullptr) c->UserPress();
            },
            Qt::QueuedConnection);
    }

    // The editor's text --------------------------------------------------------
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        int s = 0, e = 0;
        if (index == 0 && Box().Selection(s, e)) {
            *start = s;
            *end = e;
        }
    }
    int selectionCount() const override
    {
        int s = 0, e = 0;
        return Box().Selection(s, e) ? 1 : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0) Box().Select(Box().Cursor(), Box().Cursor());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0) Box().Select(start, end);
    }
    int cursorPosition() const override { return Box().Cursor(); }
    void setCursorPosition(int position) override { Box().Select(position, position); }
    QString text(int start, int end) const override { return Box().All().mid(start, end - start); }
    int characterCount() const override { return int(Box().All().size()); }
    // Lines are the lines on the screen, not paragraphs: a screen reader
    // reading line by line reads what the eye does.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (type == QAccessible::LineBoundary && Box().Line(offset, *start, *end)) return text(*start, *end);
        return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        int s = 0, e = 0;
        if (type != QAccessible::LineBoundary || !Box().Line(offset, s, e))
            return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
        *start = *end = s;
        if (s == 0 || !Box().Line(s - 1, *start, *end)) return QString();
        return text(*start, *end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        int s = 0, e = 0;
        if (type != QAccessible::LineBoundary || !Box().Line(offset, s, e))
            return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
        *start = *end = e;
        if (e >= characterCount() || !Box().Line(e, *start, *end)) return QString();
        return text(*start, *end);
    }
    QRect characterRect(int offset) const override { return Box().CharacterRect(offset); }
    int offsetAtPoint(const QPoint& point) const override { return Box().OffsetAt(point); }
    void scrollToSubstring(int start, int) override { Box().ScrollTo(start); }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }
    // Edits obey the rules of the user's own input: none reaches a box that
    // is hidden, disabled or behind a modal window. Like presses they come
    // after the screen reader's call has been answered: a change may bring
    // up the error box.
    void deleteText(int start, int end) override { Edit(start, end, QString()); }
    void insertText(int offset, const QString& text) override { Edit(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override { Edit(start, end, text); }

private:
    TControl* Control() const
    {
        QWidget* w = widget();
        return w ? PropertyOf(w) : nullptr;
    }
    TextBox Box() const { return TextBox(widget()); }
    void Edit(int start, int end, const QString& text)
    {
        if (!Editable()) return;
        QPointer<QWidget> w = widget();
        QMetaObject::invokeMethod(
            w, [w, start, end, text] {
                const TControl* c = w ? PropertyOf(w) : nullptr;
                if (c && c->TakesInput()) TextBox(w).Replace(start, end, text);
            },
            Qt::QueuedConnection);
    }
    bool Editable() const
    {
        const TControl* c = Control();
        return c && c->TakesInput() && !Box().ReadOnly();
    }
    bool Leaf() const { return Box() || qobject_cast<QAbstractButton*>(widget()) || qobject_cast<QLabel*>(widget()); }
    bool Pressable() const
    {
        const TControl* c = Control();
        return dynamic_cast<const TButton*>(c) || dynamic_cast<const TRadioButton*>(c);
    }
};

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
    // The sliders keep Qt's interface, which serves them well; their values
    // go through the control's funnel, which asks whether it takes input.
    const bool ours = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                      qobject_cast<QLineEdit*>(w) || qobject_cast<QGroupBox*>(w) ||
                      qstrcmp(w->metaObject()->className(), "QWidget") == 0;
    return ours ? new ControlAccessible(w) : nullptr;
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
