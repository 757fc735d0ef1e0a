// The peers of the text boxes: the one-line edit box and the rich-text box,
// a plain-text editor that holds what the user puts in byte for byte.
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "Peers.h"

namespace vcl::qt {

namespace {

// The boxes hide their selection while they do not hold the focus (the
// platform's HideSelection): unfocused, it is drawn in the box's own colours.
class EditorPeer : public QtPeer {
public:
    EditorPeer(TControl* c, QWidget* w) : QtPeer(c, w) { HideUnfocusedSelection(); }
    void SetFont(const TFont& f) override
    {
        QtPeer::SetFont(f);
        HideUnfocusedSelection();
    }
    void SetColor(TColor color) override
    {
        QtPeer::SetColor(color);
        HideUnfocusedSelection();
    }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }

private:
    void HideUnfocusedSelection()
    {
        QPalette pal = w_->palette();
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Base));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
        w_->setPalette(pal);
    }
};

// The platform's edit menu: the classic edit box undoes one step and has no
// Redo. Its texts are Qt's, in the user's language.
class LineEdit : public QLineEdit {
protected:
    void contextMenuEvent(QContextMenuEvent* ev) override
    {
        QMenu* menu = createStandardContextMenu();
        if (!menu) return;
        const QString redo = QLineEdit::tr("&Redo");
        for (QAction* a : menu->actions())
            if (a->text().startsWith(redo)) a->setVisible(false);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(ev->globalPos());
    }
};

class EditPeer : public EditorPeer {
public:
    explicit EditPeer(TControl* c) : EditorPeer(c, new LineEdit)
    {
        auto* e = static_cast<QLineEdit*>(w_.data());
        // No length limit: QLineEdit would cut any text at 32767 characters.
        e->setMaxLength(std::numeric_limits<int>::max());
        QObject::connect(e, &QLineEdit::textChanged, [c] { c->UserChangedText(); });
    }
    std::string SetText(const std::string& text) override
    {
        const QSignalBlocker block(w_);
        static_cast<QLineEdit*>(w_.data())->setText(Q(text));
        return GetText();
    }
    void SelectText(int start, int length) override { static_cast<QLineEdit*>(w_.data())->setSelection(start, length); }

protected:
    QString ReadText() override { return static_cast<QLineEdit*>(w_.data())->text(); }
};

// A plain-text editor: it holds megabytes without freezing, and pasted
// formatting never enters it. Like the platform's rich-text box it has no
// menu of its own.
class RichEditWidget : public QPlainTextEdit {
public:
    RichEditWidget()
    {
        setContextMenuPolicy(Qt::PreventContextMenu);
        Adopt(document());
    }

    // The program's own write, which ends the undo history. Qt's undo list
    // keeps the room of the longest history it ever held, one entry a line,
    // even when it is cleared: after a long change the write starts on a
    // fresh document, and the old one takes that room with it. Not while the
    // user's edit is still being reported: that document is inside the edit,
    // and the next write swaps it.
    void Write(const QString& text)
    {
        if (longChange_ && reporting_ == 0) {
            const QPointer<QTextDocument> old = document();
            auto* fresh = new QTextDocument(this);
            fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
            fresh->setDefaultFont(old->defaultFont());
            fresh->setDefaultTextOption(old->defaultTextOption());
            Adopt(fresh);
            setDocument(fresh);
            // The first document belongs to Qt's text control, which has
            // deleted it; the ones made here are this box's.
            delete old.data();
            longChange_ = false;
        }
        setPlainText(text);
    }

    // Qt reports a change of formatting as a change of the text: Enter in
    // an empty line first gives that line the typing format, a change of its
    // own in which no character changes, and then breaks the line. Only a
    // change of the characters is an edit; the box keeps its characters to
    // tell the two apart.
    bool TakeEdit() { return std::exchange(edited_, false); }
    // Reports the user's edit through report, which may write the box, or
    // destroy it.
    template <class Report> void ReportEdit(Report report)
    {
        const QPointer<RichEditWidget> alive = this;
        ++reporting_;
        const auto done = qScopeGuard([&alive] { if (alive) --alive->reporting_; });
        report();
    }
    // After the program's own write, which NoteContents has followed too.
    void Settled() { edited_ = false; }

private:
    // The document's characters from pos, n of them, with the paragraph
    // separators as the document holds them, the last one included.
    QString Range(int pos, int n) const { return RangeOf(document(), pos, n); }
    static QString RangeOf(QTextDocument* doc, int pos, int n)
    {
        const int count = doc->characterCount();
        const int end = std::min(pos + n, count);
        QString s;
        if (std::min(end, count - 1) > pos) {
            QTextCursor c(doc);
            c.setPosition(pos);
            c.setPosition(std::min(end, count - 1), QTextCursor::KeepAnchor);
            s = c.selectedText();
        }
        if (end == count && end > pos) s += QChar::ParagraphSeparator;
        return s;
    }
    void Adopt(QTextDocument* doc)
    {
        // The text starts right inside the border.
        doc->setDocumentMargin(1);
        connect(doc, &QTextDocument::contentsChange, this, &RichEditWidget::NoteContents);
        chars_ = RangeOf(doc, 0, doc->characterCount());
    }
    void NoteContents(int pos, int removed, int added)
    {
        if (removed >= kLongText || added >= kLongText) {
            longChange_ = true;
            LongTextChanged();
        }
        if (pos < 0 || pos + removed > chars_.size()) {
            edited_ = true;
            chars_ = Range(0, document()->characterCount());
            return;
        }
        const QString now = Range(pos, added);
        if (removed != added || QStringView(chars_).mid(pos, removed) != now) edited_ = true;
        chars_.replace(pos, removed, now);
        if (chars_.size() != document()->characterCount()) {
            edited_ = true;
            chars_ = Range(0, document()->characterCount());
        }
    }
    // Characters from which a change leaves enough freed heap to give back.
    static constexpr int kLongText = 16 * 1024;
    QString chars_;
    bool edited_ = false;
    bool longChange_ = false;
    int reporting_ = 0;

protected:
    // The clipboard gets the selection exactly as the box holds it; Qt's own
    // copy would turn no-break spaces into plain ones.
    QMimeData* createMimeDataFromSelection() const override
    {
        QString text = textCursor().selectedText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        auto* mime = new QMimeData;
        mime->setText(text);
        return mime;
    }
    // Pastes, drops and the middle button's paste all come here. The box
    // takes plain text, read once. Qt's own insertion first reads the first
    // of the data's formats, and a clipboard owner that hands over or goes
    // away in the middle of the transfer leaves that list empty: reading
    // its first element brought the program down.
    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source || isReadOnly()) return;
        const QString text = source->text();
        if (text.isNull()) return;
        insertPlainText(text);
        ensureCursorVisible();
    }

public:
    // The tile bevel lies inside the sunken border, one pixel per edge
    // drawn, outer edge first.
    void SetBevels(TBevelKind kind, TBevelCut inner, TBevelCut outer)
    {
        edges_.clear();
        if (kind != TBevelKind::bkNone) {
            if (outer != TBevelCut::bvNone) edges_.push_back(outer == TBevelCut::bvRaised ? RaisedOuter : LoweredOuter);
            if (inner != TBevelCut::bvNone) edges_.push_back(inner == TBevelCut::bvRaised ? RaisedInner : LoweredInner);
        }
        if (edges_.empty()) {
            setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        } else {
            setFrameStyle(QFrame::Panel | QFrame::Sunken);
            setLineWidth(2 + int(edges_.size()));
        }
        update();
    }

protected:
    bool event(QEvent* ev) override
    {
        const bool done = QPlainTextEdit::event(ev);
        if (ev->type() == QEvent::Paint && !edges_.empty()) PaintBorder();
        return done;
    }

private:
    // Top-left and bottom-right colours of each kind of edge, as the
    // platform draws them: the sunken border's two, then the bevel's. Its
    // light 3-D colour is the button face, as in Qt's own sunken border.
    enum Edge { SunkenOuter, SunkenInner, RaisedOuter, LoweredOuter, RaisedInner, LoweredInner };
    std::pair<QColor, QColor> Colours(Edge e) const
    {
        const QPalette& pal = palette();
        switch (e) {
        case SunkenOuter:
        case LoweredOuter: return {pal.dark().color(), pal.light().color()};
        case RaisedOuter: return {pal.button().color(), pal.shadow().color()};
        case RaisedInner: return {pal.light().color(), pal.dark().color()};
        case SunkenInner:
        case LoweredInner: break;
        }
        return {pal.shadow().color(), pal.button().color()};
    }
    void PaintBorder()
    {
        QPainter p(this);
        QRect r = rect();
        std::vector<Edge> all{SunkenOuter, SunkenInner};
        all.insert(all.end(), edges_.begin(), edges_.end());
        for (Edge e : all) {
            const auto [topLeft, bottomRight] = Colours(e);
            p.setPen(topLeft);
            p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
            p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
            p.setPen(bottomRight);
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
            r.adjust(1, 1, -1, -1);
        }
    }
    std::vector<Edge> edges_;
};

class RichEditPeer : public EditorPeer {
public:
    explicit RichEditPeer(TControl* c) : EditorPeer(c, new RichEditWidget)
    {
        auto* e = Edit();
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        e->viewport()->setMouseTracking(true);
        // No box takes Tab as text: it walks the window's tab order.
        e->setTabChangesFocus(true);
        QObject::connect(e, &QPlainTextEdit::textChanged, [c, e] {
            if (e->TakeEdit()) e->ReportEdit([c] { c->UserChangedText(); });
        });
    }
    void SetBevels(TBevelKind kind, TBevelCut inner, TBevelCut outer) override
    {
        static_cast<RichEditWidget*>(w_.data())->SetBevels(kind, inner, outer);
    }
    std::string SetText(const std::string& text) override
    {
        const QSignalBlocker block(w_);
        Edit()->Write(Q(text));
        ApplyAlignment();
        Edit()->Settled();
        return GetText();
    }
    void SetCursor(TCursor cur) override
    {
        if (cur == TCursor::crArrow) Edit()->viewport()->setCursor(Qt::ArrowCursor);
    }
    void SetAlignment(TAlignment a) override
    {
        alignment_ = a == TAlignment::taCenter ? Qt::AlignHCenter : a == TAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
        ApplyAlignment();
    }
    void SetScrollBars(TScrollStyle s) override
    {
        Edit()->setVerticalScrollBarPolicy(s == TScrollStyle::ssNone ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        Edit()->setHorizontalScrollBarPolicy(s == TScrollStyle::ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    void SetWordWrap(bool wrap) override
    {
        Edit()->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
    void SelectText(int start, int length) override
    {
        QTextCursor cur(Edit()->document());
        cur.setPosition(start);
        cur.setPosition(start + length, QTextCursor::KeepAnchor);
        Edit()->setTextCursor(cur);
    }

protected:
    QString ReadText() override
    {
        // The raw text keeps every character the user put in (no-break spaces
        // included); only the block separators become line feeds.
        QString t = Edit()->document()->toRawText();
        t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return t;
    }

private:
    RichEditWidget* Edit() const { return static_cast<RichEditWidget*>(w_.data()); }
    void ApplyAlignment()
    {
        QTextOption opt = Edit()->document()->defaultTextOption();
        if (opt.alignment() == alignment_) return;
        opt.setAlignment(alignment_);
        Edit()->document()->setDefaultTextOption(opt);
    }
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

} // namespace

std::unique_ptr<ControlPeer> MakeEditPeer(TControl* c) { return std::make_unique<EditPeer>(c); }
std::unique_ptr<ControlPeer> MakeRichEditPeer(TControl* c) { return std::make_unique<RichEditPeer>(c); }

} // namespace vcl::qt
