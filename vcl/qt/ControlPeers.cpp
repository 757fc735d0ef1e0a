// One peer class per kind of control, each a thin mirror of the class
// library's control into a Qt widget.
#include <QContextMenuEvent>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <qdrawutil.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "QtPeer.h"
#include "Scheduler.h"

namespace vcl::qt {

namespace {

// Buttons ---------------------------------------------------------------------------

// The button that Enter clicks wears a black frame around a bevel one pixel
// smaller, as on the original platform; the others keep the whole face.
class PushButton : public QPushButton {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        if (isDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
        p.drawControl(QStyle::CE_PushButton, opt);
    }
    // Space on a face clicks its twin, once per press; a plain button keeps
    // Qt's click on release.
    void keyPressEvent(QKeyEvent* ev) override
    {
        TControl* c = ControlOf(this);
        const bool plain = !(ev->modifiers() & ~Qt::KeypadModifier);
        if (ev->key() != Qt::Key_Space || !plain || !c || !c->HoverTwin()) {
            QPushButton::keyPressEvent(ev);
            return;
        }
        ev->accept();
        if (!ev->isAutoRepeat()) c->UserPress();
    }
};

class ButtonPeer : public QtPeer {
public:
    explicit ButtonPeer(TControl* c) : QtPeer(c, new PushButton)
    {
        auto* b = static_cast<QPushButton*>(w_.data());
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, [c] { c->UserClick(); });
    }
    void SetGlyph(const TGlyph& g) override
    {
        auto* b = static_cast<QPushButton*>(w_.data());
        b->setIcon(GlyphIcon(g));
        b->setIconSize(QSize(g.Width, g.Height));
    }
    void SetDefaultFrame(bool on) override { static_cast<QPushButton*>(w_.data())->setDefault(on); }

protected:
    void WriteText(const QString& t) override
    {
        // '&' marks a mnemonic; none of ours is shown underlined.
        QString plain = t;
        plain.replace(QStringLiteral("&"), QString());
        static_cast<QPushButton*>(w_.data())->setText(plain);
        text_ = t;
    }
    QString ReadText() override { return text_; }
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Button; }

private:
    QString text_;
};

// A label may be written twice in one dispatch: the status word gets a slow
// timer's word and at once the fast timer's correction. It takes its text and
// place when the dispatch is over, and only where they differ from what it
// shows, so a word put back in the same turn costs no repaint.
class LabelPeer : public QtPeer {
public:
    explicit LabelPeer(TControl* c) : QtPeer(c, new QLabel)
    {
        auto* l = Label();
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setTextFormat(Qt::PlainText);
        l->setFocusPolicy(Qt::NoFocus);
        rect_ = l->geometry();
        font_ = l->font();
    }
    void SetTabStop(bool) override {}
    void SetColor(TColor) override {}
    std::string SetText(const std::string& text) override
    {
        text_ = Q(text);
        Later();
        return text;
    }
    void SetBounds(int l, int t, int w, int h) override
    {
        rect_ = QRect(l, t, w, h);
        Later();
    }
    void SetFont(const TFont& f) override
    {
        QtPeer::SetFont(f);
        font_ = w_->font();
        extents_.clear();
        refit_ = true;
        Later();
    }
    // Measuring shapes the text, which costs more than the rest of a tick:
    // the few words a label takes turns with are measured once per font.
    void TextExtent(const std::string& text, int& width, int& height) override
    {
        for (const auto& e : extents_)
            if (e.text == text) {
                width = e.width;
                height = e.height;
                return;
            }
        const QFontMetrics fm(font_);
        width = fm.horizontalAdvance(Q(text));
        height = fm.height();
        if (extents_.size() >= 8) extents_.erase(extents_.begin());
        extents_.push_back({text, width, height});
    }

    ~LabelPeer() override
    {
        auto& list = PutOff();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    void Apply()
    {
        posted_ = false;
        bool changed = std::exchange(refit_, false);
        if (Label()->text() != text_) {
            Label()->setText(text_);
            changed = true;
        }
        if (Label()->geometry() != rect_) {
            Label()->setGeometry(rect_);
            changed = true;
        }
        // A label of fixed size whose text the font in use makes too wide
        // is narrowed rather than cut.
        if (!changed) return;
        const QFont fitted = FitText(font_, text_, rect_.width());
        if (Label()->font() != fitted) Label()->setFont(fitted);
    }
    static std::vector<LabelPeer*>& PutOff()
    {
        static std::vector<LabelPeer*> labels;
        return labels;
    }

protected:
    QString ReadText() override { return text_; }

private:
    QLabel* Label() const { return static_cast<QLabel*>(w_.data()); }
    void Later()
    {
        if (!Dispatch::Running()) return Apply();
        if (posted_) return;
        posted_ = true;
        PutOff().push_back(this);
    }

    QString text_;
    QRect rect_;
    QFont font_;
    bool refit_ = false;
    bool posted_ = false;
    struct Extent {
        std::string text;
        int width, height;
    };
    std::vector<Extent> extents_;
};

// Editors --------------------------------------------------------------------------------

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

// Containers and the rest ----------------------------------------------------------------

// The platform's group box: an etched frame whose top runs through the middle
// of a text line, with or without a caption on it.
class GroupBoxWidget : public QGroupBox {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm(font());
        const int h = fm.height();
        // A stroked rectangle covers one pixel more than its size each way.
        const int top = h / 2 - 1;
        const QRect frame(0, top, width() - 2, height() - 2 - top);
        p.setPen(palette().light().color());
        p.drawRect(frame.translated(1, 1));
        p.setPen(palette().dark().color());
        p.drawRect(frame);
        if (title().isEmpty()) return;
        const QRect caption(8, 0, fm.horizontalAdvance(title()), h);
        p.fillRect(caption, palette().window());
        p.setPen(palette().windowText().color());
        p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
    }
};

class GroupBoxPeer : public QtPeer {
public:
    explicit GroupBoxPeer(TControl* c) : QtPeer(c, new GroupBoxWidget) { w_->setFocusPolicy(Qt::NoFocus); }
    void SetTabStop(bool) override {}

protected:
    void WriteText(const QString& t) override { static_cast<QGroupBox*>(w_.data())->setTitle(t); }
    QString ReadText() override { return static_cast<QGroupBox*>(w_.data())->title(); }
};

class PanelPeer : public QtPeer {
public:
    explicit PanelPeer(TControl* c) : QtPeer(c, new QWidget) { w_->setFocusPolicy(Qt::NoFocus); }
    void SetTabStop(bool) override {}
};

class RadioPeer : public QtPeer {
public:
    explicit RadioPeer(TControl* c) : QtPeer(c, new QRadioButton)
    {
        auto* r = static_cast<QRadioButton*>(w_.data());
        // The class library keeps the groups, their tab stop and their arrow
        // keys; Qt's exclusivity would move the tab stop with the focus.
        r->setAutoExclusive(false);
        QObject::connect(r, &QRadioButton::toggled, [c](bool on) { c->UserChangedValue(on ? 1 : 0); });
    }
    void SetChecked(bool on) override
    {
        const QSignalBlocker block(w_);
        static_cast<QRadioButton*>(w_.data())->setChecked(on);
    }

protected:
    void WriteText(const QString& t) override { static_cast<QRadioButton*>(w_.data())->setText(t); }
    QString ReadText() override { return static_cast<QRadioButton*>(w_.data())->text(); }
};

class BevelPeer : public QtPeer {
public:
    explicit BevelPeer(TControl* c) : QtPeer(c, new QFrame)
    {
        auto* f = static_cast<QFrame*>(w_.data());
        f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        f->setLineWidth(1);
        f->setFocusPolicy(Qt::NoFocus);
    }
    void SetTabStop(bool) override {}
    void SetColor(TColor) override {}
    void SetBevelStyle(TBevelStyle s) override
    {
        static_cast<QFrame*>(w_.data())->setFrameStyle(QFrame::Panel | (s == TBevelStyle::bsRaised ? QFrame::Raised : QFrame::Sunken));
    }
};

// The classic track bar counts down the screen: Up and Page Up lower the
// position, Down and Page Down raise it.
class TrackBar : public QSlider {
public:
    TrackBar() : QSlider(Qt::Horizontal) {}

protected:
    void keyPressEvent(QKeyEvent* ev) override
    {
        switch (ev->key()) {
        case Qt::Key_Up: triggerAction(SliderSingleStepSub); break;
        case Qt::Key_Down: triggerAction(SliderSingleStepAdd); break;
        case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
        case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
        default: QSlider::keyPressEvent(ev); return;
        }
        ev->accept();
    }
};

class TrackBarPeer : public QtPeer {
public:
    explicit TrackBarPeer(TControl* c) : QtPeer(c, new TrackBar)
    {
        auto* s = Slider();
        s->setTickPosition(QSlider::TicksBothSides);
        s->setTickInterval(1);
        s->setPageStep(1);
        QObject::connect(s, &QSlider::valueChanged, [c](int v) { c->UserChangedValue(v); });
    }
    void SetRange(int min, int max) override
    {
        const QSignalBlocker block(w_);
        Slider()->setRange(min, max);
    }
    void SetPosition(int p) override
    {
        const QSignalBlocker block(w_);
        Slider()->setValue(p);
    }

private:
    QSlider* Slider() const { return static_cast<QSlider*>(w_.data()); }
};

// Tabs in a row at the top, pages below them; the pages are ordinary child
// controls of the notebook placed by the class library.
class NotebookWidget : public QWidget {
public:
    NotebookWidget()
    {
        tabs = new QTabBar(this);
        tabs->setDrawBase(false);
        tabs->setExpanding(false);
        tabs->setFocusPolicy(Qt::StrongFocus);
        tabs->setMouseTracking(true);
        tabs->setAttribute(Qt::WA_NoMousePropagation);
    }
    QTabBar* tabs;

protected:
    void resizeEvent(QResizeEvent*) override { tabs->setGeometry(0, 0, width(), 22); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        qDrawShadePanel(&p, QRect(0, 21, width(), height() - 21), palette(), false, 1);
    }
};

class NotebookPeer : public QtPeer {
public:
    explicit NotebookPeer(TControl* c) : QtPeer(c, new NotebookWidget)
    {
        QObject::connect(Tabs(), &QTabBar::currentChanged, [c](int i) { c->UserChangedValue(i); });
        Tabs()->setProperty(kControlProperty, QVariant::fromValue<void*>(c));
    }
    void SetTabs(const std::vector<std::string>& captions, const TFont& font) override
    {
        const QSignalBlocker block(Tabs());
        while (Tabs()->count() > 0) Tabs()->removeTab(0);
        for (const auto& cap : captions) Tabs()->addTab(Q(cap));
        Tabs()->setFont(ToQFont(font));
        QPalette pal = Tabs()->palette();
        pal.setColor(QPalette::ButtonText, ToQColor(font.Color));
        pal.setColor(QPalette::WindowText, ToQColor(font.Color));
        Tabs()->setPalette(pal);
    }
    void SetPageIndex(int i) override
    {
        const QSignalBlocker block(Tabs());
        Tabs()->setCurrentIndex(i);
    }
    void SetTabStop(bool tabStop) override { Tabs()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus); }
    void SetFocus() override { Tabs()->setFocus(Qt::OtherFocusReason); }
    bool Focused() const override { return Tabs()->hasFocus(); }
    void SetFont(const TFont& f) override
    {
        // The notebook's font is for its pages; the tabs keep their own.
        const QFont keep = Tabs()->font();
        const QPalette keepPal = Tabs()->palette();
        QtPeer::SetFont(f);
        Tabs()->setFont(keep);
        Tabs()->setPalette(keepPal);
    }

private:
    QTabBar* Tabs() const { return static_cast<NotebookWidget*>(w_.data())->tabs; }
};

} // namespace

void ApplyPutOff()
{
    auto& labels = LabelPeer::PutOff();
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->Apply();
    labels.clear();
}

std::unique_ptr<ControlPeer> MakeControlPeer(TControl* c, TPeerKind kind)
{
    switch (kind) {
    case TPeerKind::Form: return MakeFormPeer(c);
    case TPeerKind::Button:
    case TPeerKind::BitBtn: return std::make_unique<ButtonPeer>(c);
    case TPeerKind::Label:
    case TPeerKind::StaticText: return std::make_unique<LabelPeer>(c);
    case TPeerKind::Edit: return std::make_unique<EditPeer>(c);
    case TPeerKind::RichEdit: return std::make_unique<RichEditPeer>(c);
    case TPeerKind::GroupBox: return std::make_unique<GroupBoxPeer>(c);
    case TPeerKind::RadioButton: return std::make_unique<RadioPeer>(c);
    case TPeerKind::Bevel: return std::make_unique<BevelPeer>(c);
    case TPeerKind::TabbedNotebook: return std::make_unique<NotebookPeer>(c);
    case TPeerKind::TrackBar: return std::make_unique<TrackBarPeer>(c);
    case TPeerKind::TabPage:
    case TPeerKind::Panel: return std::make_unique<PanelPeer>(c);
    }
    return nullptr;
}

} // namespace vcl::qt
