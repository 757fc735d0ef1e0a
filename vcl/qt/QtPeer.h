// What the peers of the Qt back end share: string and font conversion, the
// mouse funnel and the peer base class. Internal to the back end.
#pragma once
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringDecoder>
#include <QWidget>

#include <memory>
#include <string>

#include "Peer.h"
#include "QtBridge.h"

namespace vcl::qt {

inline constexpr const char* kControlProperty = "vclControl";

// Byte for byte: QString::fromUtf8 would drop a leading U+FEFF, which is
// the user's character like any other.
inline QString Q(const std::string& s)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return utf8(QByteArrayView(s.data(), qsizetype(s.size())));
}
inline std::string S(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// The font at the width the windows were designed with (Fonts.cpp).
QFont ToQFont(const TFont& f);
// `font`, narrowed where `text` would not fit into `width` pixels.
QFont FitText(const QFont& font, const QString& text, int width);

// Every control swallows the mouse moves over it, so the window's own handler
// sees only its bare surface; a control with a handler hears them first.
QObject& MouseFunnel();
// Keys go to the class library before the focused widget (InputFunnels.cpp).
QObject& KeyFunnel();

class QtPeer : public ControlPeer {
public:
    QtPeer(TControl* control, QWidget* widget) : control_(control), w_(widget)
    {
        w_->setProperty(kControlProperty, QVariant::fromValue<void*>(control));
        w_->setMouseTracking(true);
        w_->setAttribute(Qt::WA_NoMousePropagation);
        w_->installEventFilter(&MouseFunnel());
    }
    ~QtPeer() override
    {
        // What still reaches the widget as it goes (a screen reader's
        // questions, a signal) no longer reaches the control.
        if (w_) {
            Forget(w_);
            for (QWidget* part : w_->findChildren<QWidget*>()) Forget(part);
        }
        delete w_.data();
    }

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
    void SetAccessibleName(const std::string& name) override { w_->setAccessibleName(Q(name)); }
    void SetFocus() override { w_->setFocus(Qt::OtherFocusReason); }
    void SetFocusProxy(ControlPeer* other) override
    {
        w_->setFocusProxy(other ? static_cast<QtPeer*>(other)->Widget() : nullptr);
    }
    bool Focused() const override { return w_->hasFocus(); }
    bool HoldsFocus() const override
    {
        QWidget* f = w_->window()->focusWidget();
        return f && (f == w_ || w_->isAncestorOf(f));
    }
    void TextExtent(const std::string& text, int& width, int& height) override
    {
        const QFontMetrics fm(w_->font());
        width = fm.horizontalAdvance(Q(text));
        height = fm.height();
    }

protected:
    virtual void WriteText(const QString& text) { w_->setWindowTitle(text); }
    void Forget(QWidget* w) const
    {
        if (w->property(kControlProperty).value<void*>() != control_) return;
        w->setProperty(kControlProperty, QVariant());
        w->blockSignals(true);
    }
    virtual QString ReadText() { return w_->windowTitle(); }
    virtual QPalette::ColorRole BackgroundRole() const { return QPalette::Window; }

    TControl* control_;
    QPointer<QWidget> w_;
    bool visible_ = true;
};

std::unique_ptr<ControlPeer> MakeFormPeer(TControl* form);
// The exception display: shows the message and waits for its OK.
void ShowErrorBox(const std::string& title, const std::string& text);
// Applies what control peers put off until the end of a dispatch.
void ApplyPutOff();
// Screen readers see the controls as the class library describes them.
void InstallAccessibility();
// The window's news for screen readers: a notification that shows with the
// line, which screen readers read out as it appears.
void Announce(QWidget* window, const QString& line);
// Forgets the window's notification.
void ForgetAnnouncer(QWidget* window);
std::unique_ptr<ControlPeer> MakeControlPeer(TControl* control, TPeerKind kind);
// A box took or let go of a long text: the heap is given back its free pages
// once the program is about to wait again.
void LongTextChanged();

} // namespace vcl::qt
