// The peers of the containers and the rest: group box, panel and tab page,
// radio button, bevel, track bar and the tabbed notebook.
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <qdrawutil.h>

#include "Peers.h"

namespace vcl::qt {

namespace {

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

std::unique_ptr<ControlPeer> MakeGroupBoxPeer(TControl* c) { return std::make_unique<GroupBoxPeer>(c); }
std::unique_ptr<ControlPeer> MakePanelPeer(TControl* c) { return std::make_unique<PanelPeer>(c); }
std::unique_ptr<ControlPeer> MakeRadioPeer(TControl* c) { return std::make_unique<RadioPeer>(c); }
std::unique_ptr<ControlPeer> MakeBevelPeer(TControl* c) { return std::make_unique<BevelPeer>(c); }
std::unique_ptr<ControlPeer> MakeTrackBarPeer(TControl* c) { return std::make_unique<TrackBarPeer>(c); }
std::unique_ptr<ControlPeer> MakeNotebookPeer(TControl* c) { return std::make_unique<NotebookPeer>(c); }

} // namespace vcl::qt
