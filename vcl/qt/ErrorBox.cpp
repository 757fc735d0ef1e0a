// The exception display: a message box with the error icon and one OK
// button that shows the whole message, however long its words.
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

#include "QtPeer.h"

namespace vcl::qt {

namespace {

// The message box of the exception display. It shows the whole message, as
// the platform's does: Qt's box cuts a word longer than its widest line.
class ErrorBox : public QMessageBox {
public:
    ErrorBox(const QString& title, const QString& text) : QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok)
    {
        setTextFormat(Qt::PlainText);
        // Read out whole with the box's title, however few its words.
        setAccessibleDescription(text);
        // Laid out by a text document, which can break inside a word.
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

protected:
    void showEvent(QShowEvent* ev) override
    {
        QMessageBox::showEvent(ev);
        label_ = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        // A message that fits on one line is never wrapped.
        if (!label_ || !label_->wordWrap() || !layout()->hasHeightForWidth() || !BreakWords()) return;
        label_->installEventFilter(this);
        label_->updateGeometry();
        layout()->activate();
        // No taller than the screen, so that its button stays in reach; what
        // still does not fit is cut at the bottom.
        const int most = screen() ? screen()->availableGeometry().height() : QWIDGETSIZE_MAX;
        setFixedSize(width(), std::min(layout()->totalHeightForWidth(width()), most));
    }
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj == label_ && ev->type() == QEvent::Paint) BreakWords();
        return false;
    }

private:
    // The label sets its own wrap mode whenever it lays its text out again;
    // laid out first, it keeps the one given here until the next time.
    bool BreakWords()
    {
        QTextDocument* doc = label_->findChild<QTextDocument*>();
        if (!doc) return false;
        label_->heightForWidth(label_->width());
        QTextOption opt = doc->defaultTextOption();
        if (opt.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere) {
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            doc->setDefaultTextOption(opt);
        }
        return true;
    }
    QLabel* label_ = nullptr;
};

} // namespace

void ShowErrorBox(const std::string& title, const std::string& text)
{
    ErrorBox box(Q(title), Q(text));
    box.exec();
}

} // namespace vcl::qt
