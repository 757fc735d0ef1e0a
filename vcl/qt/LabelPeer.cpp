// The peer of the label and the static text, and its put-off: a label
// written during a dispatch takes its text and place when the dispatch ends.
#include <QLabel>

#include <algorithm>
#include <utility>
#include <vector>

#include "Dispatch.h"
#include "Peers.h"
#include "Scheduler.h"

namespace vcl::qt {

namespace {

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

} // namespace

void ApplyPutOff()
{
    auto& labels = LabelPeer::PutOff();
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->Apply();
    labels.clear();
}

std::unique_ptr<ControlPeer> MakeLabelPeer(TControl* c) { return std::make_unique<LabelPeer>(c); }

} // namespace vcl::qt
