// The push button's peer, which also serves the picture button: its face,
// its caption and glyph, and its click.
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "Peers.h"

namespace vcl::qt {

namespace {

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

} // namespace

std::unique_ptr<ControlPeer> MakeButtonPeer(TControl* c) { return std::make_unique<ButtonPeer>(c); }

} // namespace vcl::qt
