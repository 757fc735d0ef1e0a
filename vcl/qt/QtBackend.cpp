// The Qt 6 back end: one peer class per kind of control, the message loop,
// the scheduler's alarm, the exception display and the key and mouse funnels.
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <clocale>
#include <cstring>
#include <limits>
#include <string>

#include "ExtCtrls.h"
#include "Forms.h"
#include "QtAccess.h"
#include "Scheduler.h"

extern const vcl::TIconResource MAINICON __attribute__((weak));

namespace vcl::qt {

namespace {

const char* const kControlProperty = "vclControl";

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string S(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

QFont ToQFont(const TFont& f)
{
    QFont font(Q(f.Name));
    font.setPixelSize(f.Height);
    font.setBold(f.Bold);
    return font;
}

// Every control swallows the mouse moves over it, so the window's own handler
// sees only its bare surface; a control with a handler hears them first.
class MouseFunnel : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::MouseMove) {
            auto* w = static_cast<QWidget*>(obj);
            if (auto* c = static_cast<TControl*>(w->property(kControlProperty).value<void*>())) {
                const QPoint p = static_cast<QMouseEvent*>(ev)->position().toPoint();
                c->UserMouseMove(p.x(), p.y());
            }
        }
        return false;
    }
};

MouseFunnel& Funnel()
{
    static MouseFunnel funnel;
    return funnel;
}

// Peers ----------------------------------------------------------------------------

class QtPeer : public ControlPeer {
public:
    QtPeer(TControl* control, QWidget* widget) : control_(control), w_(widget)
    {
        w_->setProperty(kControlProperty, QVariant::fromValue<void*>(control));
        w_->setMouseTracking(true);
        w_->setAttribute(Qt::WA_NoMousePropagation);
        w_->installEventFilter(&Funnel());
    }
    ~QtPeer() override { delete w_.data(); }

    QWidget* Widget() const { return w_.data(); }

    void SetParent(ControlPeer* parent) override
    {
        QWidget* pw = parent ? static_cast<QtPeer*>(parent)->Widget() : nullptr;
        const bool visible = visible_;
        w_->setParent(pw);
        if (pw) w_->setVisible(visible);
    }
    void SetBounds(int l, int t, int w, int h) override { w_->setGeometry(l, t, w, h); }
    void SetVisible(bool v) override
    {
        visible_ = v;
        if (w_->parentWidget()) w_->setVisible(v);
    }
    void SetEnabled(bool e) override { w_->setEnabled(e); }
    std::string SetText(const std::string& text) override
    {
        const QSignalBlocker block(w_);
        WriteText(Q(text));
        return text;
    }
    std::string GetText() override { return S(ReadText()); }
    void SetFont(const TFont& f) override
    {
        w_->setFont(ToQFont(f));
        QPalette pal = w_->palette();
        const QColor c = ToQColor(f.Color);
        pal.setColor(QPalette::WindowText, c);
        pal.setColor(QPalette::Text, c);
        pal.setColor(QPalette::ButtonText, c);
        w_->setPalette(pal);
    }
    void SetColor(TColor color) override
    {
        QPalette pal = w_->palette();
        pal.setColor(BackgroundRole(), ToQColor(color));
        w_->setPalette(pal);
    }
    void SetTabStop(bool tabStop) override { w_->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus); }
    void SetCursor(TCursor c) override
    {
        if (c == TCursor::crArrow) w_->setCursor(Qt::ArrowCursor);
        else if (c == TCursor::crHSplit) w_->setCursor(Qt::SplitHCursor);
        else w_->unsetCursor();
    }
    void SetFocus() override { w_->setFocus(Qt::OtherFocusReason); }
    bool Focused() const override { return w_->hasFocus(); }
    void TextExtent(const std::string& text, int& width, int& height) override
    {
        const QFontMetrics fm(w_->font());
        width = fm.horizontalAdvance(Q(text));
        height = fm.height();
    }

protected:
    virtual void WriteText(const QString& text) { w_->setWindowTitle(text); }
    virtual QString ReadText() { return w_->windowTitle(); }
    virtual QPalette::ColorRole BackgroundRole() const { return QPalette::Window; }

    TControl* control_;
    QPointer<QWidget> w_;
    bool visible_ = true;
};

// Windows ---------------------------------------------------------------------------

class FormWidget : public QWidget {
public:
    // Built while the form is still being constructed: the control is only
    // looked at as a form once events arrive.
    explicit FormWidget(TControl* form) : form_(form) { setAutoFillBackground(true); }

protected:
    void closeEvent(QCloseEvent* ev) override
    {
        // The window decides for itself: hide, end its modal display, or end
        // the program.
        ev->ignore();
        if (auto* form = dynamic_cast<TForm*>(form_); form && ev->spontaneous()) form->UserCloseRequest();
    }

private:
    TControl* form_;
};

class FormPeer : public QtPeer {
public:
    explicit FormPeer(TControl* form) : QtPeer(form, new FormWidget(form))
    {
        w_->setAttribute(Qt::WA_NoMousePropagation, false);
        visible_ = false;
        WriteText(QString());
    }

    void SetParent(ControlPeer*) override {}
    void SetVisible(bool) override {}
    void WriteText(const QString& t) override
    {
        // Qt would put the application's name into an empty caption.
        caption_ = t;
        w_->setWindowTitle(t.isEmpty() ? QStringLiteral(" ") : t);
    }
    QString ReadText() override { return caption_; }
    void SetBorder(TBorderStyle style, TBorderIcons icons, bool mainForm) override
    {
        style_ = style;
        Qt::WindowFlags f = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        // A secondary tool window stays off the taskbar; the main window keeps
        // its button there.
        if (style == TBorderStyle::bsToolWindow && !mainForm)
            f |= Qt::Tool;
        else
            f |= Qt::Window;
        const bool tool = style == TBorderStyle::bsToolWindow;
        if (icons.SystemMenu) {
            f |= Qt::WindowCloseButtonHint;
            if (!tool) f |= Qt::WindowSystemMenuHint;
            if (icons.Minimize && !tool) f |= Qt::WindowMinimizeButtonHint;
            if (icons.Maximize && !tool && style == TBorderStyle::bsSizeable) f |= Qt::WindowMaximizeButtonHint;
        }
        if (f != w_->windowFlags()) {
            const QPoint pos = w_->pos();
            const bool shown = w_->isVisible();
            w_->setWindowFlags(f);
            w_->move(pos);
            if (shown) w_->show();
        }
        ApplySize();
    }
    void SetClientSize(int w, int h) override
    {
        cw_ = w;
        ch_ = h;
        outer_ = false;
        ApplySize();
    }
    void SetOuterSize(int w, int h) override
    {
        cw_ = w;
        ch_ = h;
        outer_ = true;
        ApplySize();
    }
    void SetBounds(int, int, int, int) override {}
    void MoveFrame(int l, int t) override { w_->move(l, t); }
    void FramePos(int& l, int& t) const override
    {
        l = w_->x();
        t = w_->y();
    }
    void ShowWindow() override
    {
        w_->show();
        w_->raise();
        w_->activateWindow();
    }
    void HideWindow() override { w_->hide(); }
    void RunModal() override
    {
        w_->setWindowModality(Qt::ApplicationModal);
        ShowWindow();
        QEventLoop loop;
        loop_ = &loop;
        if (!ended_) loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
        ended_ = false;
        w_->hide();
        w_->setWindowModality(Qt::NonModal);
    }
    void EndModal() override
    {
        if (loop_) loop_->exit();
        else ended_ = true;
    }

private:
    void ApplySize()
    {
        int w = cw_, h = ch_;
        if (outer_) {
            // The frame is the window manager's; take what it reports once
            // shown, a usual frame before that.
            const QMargins m = w_->isVisible() ? QMargins(w_->geometry().left() - w_->x(), w_->geometry().top() - w_->y(), 4, 4)
                                               : QMargins(4, 23, 4, 4);
            w = std::max(1, w - m.left() - m.right());
            h = std::max(1, h - m.top() - m.bottom());
        }
        if (w <= 0 || h <= 0) return;
        if (style_ == TBorderStyle::bsSizeable)
            w_->resize(w, h);
        else
            w_->setFixedSize(w, h);
    }

    TBorderStyle style_ = TBorderStyle::bsSizeable;
    int cw_ = 0, ch_ = 0;
    bool outer_ = false;
    QEventLoop* loop_ = nullptr;
    bool ended_ = false;
    QString caption_;
};

// Buttons ---------------------------------------------------------------------------

class ButtonPeer : public QtPeer {
public:
    explicit ButtonPeer(TControl* c) : QtPeer(c, new QPushButton)
    {
        auto* b = static_cast<QPushButton*>(w_.data());
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, [c] { c->UserClick(); });
    }
    void SetGlyph(const TGlyph& g) override
    {
        auto* b = static_cast<QPushButton*>(w_.data());
        const QPixmap pm = RenderGlyph(g);
        b->setIcon(QIcon(pm));
        b->setIconSize(pm.size());
    }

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

class LabelPeer : public QtPeer {
public:
    explicit LabelPeer(TControl* c) : QtPeer(c, new QLabel)
    {
        auto* l = static_cast<QLabel*>(w_.data());
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setTextFormat(Qt::PlainText);
        l->setFocusPolicy(Qt::NoFocus);
    }
    void SetTabStop(bool) override {}
    void SetColor(TColor) override {}

protected:
    void WriteText(const QString& t) override { static_cast<QLabel*>(w_.data())->setText(t); }
    QString ReadText() override { return static_cast<QLabel*>(w_.data())->text(); }
};

// Editors --------------------------------------------------------------------------------

class EditPeer : public QtPeer {
public:
    explicit EditPeer(TControl* c) : QtPeer(c, new QLineEdit)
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
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
};

// A plain-text editor: it holds megabytes without freezing, and pasted
// formatting never enters it.
class RichEditPeer : public QtPeer {
public:
    explicit RichEditPeer(TControl* c) : QtPeer(c, new QPlainTextEdit)
    {
        auto* e = Edit();
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        e->viewport()->setMouseTracking(true);
        // No box takes Tab as text: it walks the window's tab order.
        e->setTabChangesFocus(true);
        QObject::connect(e, &QPlainTextEdit::textChanged, [c] { c->UserChangedText(); });
    }
    std::string SetText(const std::string& text) override
    {
        const QSignalBlocker block(w_);
        Edit()->setPlainText(Q(text));
        ApplyAlignment();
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
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }

private:
    QPlainTextEdit* Edit() const { return static_cast<QPlainTextEdit*>(w_.data()); }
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

class GroupBoxPeer : public QtPeer {
public:
    explicit GroupBoxPeer(TControl* c) : QtPeer(c, new QGroupBox) { w_->setFocusPolicy(Qt::NoFocus); }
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
        // The class library keeps the groups: Qt's own exclusivity would take
        // in the radio buttons of nested group boxes too.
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

class TrackBarPeer : public QtPeer {
public:
    explicit TrackBarPeer(TControl* c) : QtPeer(c, new QSlider(Qt::Horizontal))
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

// The back end ----------------------------------------------------------------------------

class QtBackend final : public Backend {
public:
    QtBackend()
    {
        alarm_.setSingleShot(true);
        alarm_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&alarm_, &QTimer::timeout, [] { AppScheduler().RunDue(); });
        AppScheduler().OnWakeChanged = [this](std::int64_t due) { Arm(due); };
        Arm(AppScheduler().NextDueUs());
    }
    ~QtBackend() override { AppScheduler().OnWakeChanged = nullptr; }

    std::unique_ptr<ControlPeer> CreatePeer(TControl* c, TPeerKind kind) override
    {
        switch (kind) {
        case TPeerKind::Form: return std::make_unique<FormPeer>(c);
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

    void Run() override { QApplication::exec(); }

    void PostQuit() override
    {
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }

    void ShowError(const std::string& title, const std::string& text) override
    {
        QMessageBox box(QMessageBox::Critical, Q(title), Q(text), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    void SetIcon(const TIconResource& icon) override
    {
        QIcon qicon;
        if (icon.Xpm16) qicon.addPixmap(QPixmap(icon.Xpm16));
        if (icon.Xpm32) qicon.addPixmap(QPixmap(icon.Xpm32));
        QApplication::setWindowIcon(qicon);
    }

private:
    void Arm(std::int64_t due)
    {
        if (due < 0 || AppScheduler().Manual()) {
            alarm_.stop();
            return;
        }
        const std::int64_t waitUs = due - AppScheduler().GetClock().NowUs();
        alarm_.start(int(std::max<std::int64_t>(0, (waitUs + 999) / 1000)));
    }
    QTimer alarm_;
};

// Enter and Esc go to the window first: the default and cancel buttons, and
// Enter on a focused button clicking it.
class KeyFunnel : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
        auto* key = static_cast<QKeyEvent*>(ev);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        if (!enter && !escape) return false;
        auto* w = static_cast<QWidget*>(obj);
        QWidget* focus = QApplication::focusWidget();
        // Look once, at the first delivery; what the focus widget left alone
        // travels on to its parents unchanged.
        if (focus ? w != focus : !w->isWindow()) return false;
        auto* form = dynamic_cast<TForm*>(ControlOf(w->window()));
        if (!form) return false;
        const bool modifiers = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        TControl* focused = focus ? ControlOf(focus) : nullptr;
        if (focused == form) focused = nullptr;
        return form->UserDialogKey(enter, escape, modifiers, focused);
    }
};

} // namespace

QWidget* WidgetOf(const TControl* control)
{
    return control && control->Peer() ? static_cast<QtPeer*>(control->Peer())->Widget() : nullptr;
}

TControl* ControlOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* c = static_cast<TControl*>(w->property(kControlProperty).value<void*>())) return c;
    return nullptr;
}

QColor ToQColor(TColor c)
{
    if (IsSystemColor(c)) {
        const QPalette pal = QApplication::palette();
        switch (c) {
        case clBtnFace: return pal.color(QPalette::Button);
        case clBtnText: return pal.color(QPalette::ButtonText);
        case clWindow: return pal.color(QPalette::Base);
        case clWindowText: return pal.color(QPalette::WindowText);
        case clWindowFrame: return QColor(0, 0, 0);
        case clMenuBar: return pal.color(QPalette::Button);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace vcl::qt

namespace vcl {

void InitApplication(const char* argv0)
{
    // Our own arguments only: the program's command line is not Qt's either.
    static std::string name;
    std::string base = argv0 ? argv0 : "";
    if (auto slash = base.find_last_of('/'); slash != std::string::npos) base = base.substr(slash + 1);
    if (auto dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    name = base;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};

    // Under Wayland, windows could not be placed where they are designed to
    // be; XWayland can, so prefer it when there is an X display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    if (!QApplication::instance()) {
        auto* app = new QApplication(argc, argv);
        app->setQuitOnLastWindowClosed(false);
        QApplication::setApplicationName(QString::fromStdString(name));
        if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
            QApplication::setStyle(style);
            QApplication::setPalette(style->standardPalette());
        }
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        static qt::KeyFunnel keys;
        app->installEventFilter(&keys);
    }
    // Conversions follow the user's numeric locale for the decimal separator.
    std::setlocale(LC_NUMERIC, "");
    if (const lconv* lc = std::localeconv(); lc && lc->decimal_point && std::strlen(lc->decimal_point) == 1)
        SetDecimalSeparator(lc->decimal_point[0]);
    std::setlocale(LC_NUMERIC, "C");

    static qt::QtBackend* backend = nullptr;
    if (!backend) {
        backend = new qt::QtBackend;
        SetBackend(backend);
    }
    if (!Application) Application = new TApplication;
    Application->SetTitle(name);
    if (&MAINICON) backend->SetIcon(MAINICON);
}

} // namespace vcl
