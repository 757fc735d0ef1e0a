// Windows: the top-level widget of a form, its border, size, place on the
// screen, showing and the modal loop.
#include <QCloseEvent>
#include <QEventLoop>

#include "Forms.h"
#include "QtPeer.h"

namespace vcl::qt {

namespace {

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

} // namespace

std::unique_ptr<ControlPeer> MakeFormPeer(TControl* form) { return std::make_unique<FormPeer>(form); }

} // namespace vcl::qt
