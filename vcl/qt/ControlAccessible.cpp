// What a screen reader sees of a control's own widget: its role, name, state
// and press, and for a text box the text it reads and edits.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

#include "AccessibleTree.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "TabNotBk.h"

namespace vcl::qt {

namespace {

// What a dialog asks or says: the texts it shows, in order. Screen readers
// read a dialog's description with its name; the short question alone would
// not be read, being too few words to pass for a message.
void ShownTexts(const TControl* c, std::string& out)
{
    auto* w = dynamic_cast<const TWinControl*>(c);
    if (!w) return;
    for (const TControl* child : w->Controls()) {
        if (!child->AccessibleShown()) continue;
        if (child->AccessibleRole() == TAccessibleRole::StaticText) {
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
        // Qt would call a radio button that is not auto-exclusive a check box.
        const TControl* c = Control();
        switch (c ? c->AccessibleRole() : TAccessibleRole::None) {
        case TAccessibleRole::Window: return QAccessible::Window;
        case TAccessibleRole::Dialog: return QAccessible::Dialog;
        case TAccessibleRole::PushButton: return QAccessible::PushButton;
        case TAccessibleRole::RadioButton: return QAccessible::RadioButton;
        case TAccessibleRole::StaticText: return QAccessible::StaticText;
        case TAccessibleRole::EditableText: return QAccessible::EditableText;
        case TAccessibleRole::Grouping: return QAccessible::Grouping;
        case TAccessibleRole::Pane: return QAccessible::Pane;
        case TAccessibleRole::Slider: return QAccessible::Slider;
        case TAccessibleRole::None: break;
        }
        // A box is one from the start, before its control is.
        return Box() ? QAccessible::EditableText : QAccessibleWidget::role();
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
        const TAccessibleRole role = c ? c->AccessibleRole() : TAccessibleRole::None;
        return role == TAccessibleRole::PushButton || role == TAccessibleRole::RadioButton;
    }
};

} // namespace

QAccessibleInterface* NewControlAccessible(QWidget* w) { return new ControlAccessible(w); }

} // namespace vcl::qt
