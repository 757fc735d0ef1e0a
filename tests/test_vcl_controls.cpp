// The class library's contract as the programs rely on it, through the real
// Qt widgets on the manual clock: the platform's controls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Buttons.h"
#include "ComCtrls.h"
#include "Fixture.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "VclFixture.h"
#include "WindowSystem.h"

using namespace vcl;
using namespace testing_support;

namespace {

// Drives the platform's widgets behind the library's controls with mouse, keys, focus changes and
// clipboard data, and compares what the user would see with what the controls report. The tests
// put controls on the fixture's form, show it and, as a rule, walk a table of cases; some tables
// carry state from one row to the next, so their order matters. An error box is answered by a
// callback queued before the click that opens it, since that click does not return until the box
// is closed.
TEST_F(VclTest, RichBoxesHaveNoMenuAndTheEditBoxTheEditMenuInTheUsersLanguage)
{
    auto* rich = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 80, 200, 24);
    rich->SetText("текст\u00A0один");
    edit->SetText("текст\u00A0два");
    ShowForm();
    const struct {
        const char* locale;
        std::vector<std::string> editMenu;
    } languages[] = {
        {"C", {"Undo", "Cut", "Copy", "Paste", "Delete", "Select All"}},
        {"ru_RU", {"Отменить действие", "Вырезать", "Копировать", "Вставить", "Удалить", "Выделить всё"}},
    };
    for (const auto& language : languages) {
        vcl::qt::TranslateQt(QLocale(QString::fromLatin1(language.locale)));
        const struct {
            const char* name;
            TControl* box;
            std::vector<std::string> menu;
        } boxes[] = {{"rich-text box", rich, {}}, {"edit box", edit, language.editMenu}};
        // The rich-text box expects an empty menu in both languages, so only the edit box's
        // expectation changes with the locale.
        for (const auto& b : boxes) {
            SCOPED_TRACE(std::string(language.locale) + ", " + b.name);
            const QPoint at = WidgetCentreInWindow(b.box);
            SystemClick(form, at.x(), at.y(), Qt::RightButton);
            EXPECT_EQ(TakeOpenMenu(), b.menu);
            // The point 300,200 lies clear of both boxes, which end at 208 across and 104 down. No
            // menu may open here, so the one seen before belongs to the box and not to the window.
            SystemClick(form, 300, 200, Qt::RightButton);
            EXPECT_EQ(TakeOpenMenu(), std::vector<std::string>{}) << "the bare window";
        }
    }
    // Ends on the system's language instead of leaving the table's last one, ru_RU, in force.
    vcl::qt::TranslateQt(QLocale::system());
    EXPECT_EQ(rich->Text(), "текст\u00A0один");
    EXPECT_EQ(edit->Text(), "текст\u00A0два");
}

// How many pixels of the box are drawn in the selection's colour.
int HighlightedPixels(const TControl* c)
{
    const QImage image = W(c)->grab().toImage();
    // The colour is taken from the active group whatever state the window is in, so a selection
    // painted in a different, inactive colour would not be counted.
    const QRgb highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == highlight;
    return n;
}

TEST_F(VclTest, ASelectionShowsOnlyWhileItsBoxHoldsTheFocus)
{
    auto* rich = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 80, 200, 24);
    auto* button = Put<TButton>(form, 8, 120, 75, 25);
    // Made without an owner, so the test has to delete it itself at the end.
    TForm* other = new TForm(nullptr);
    other->SetClientSize(100, 60);
    ShowForm();
    const struct {
        const char* how;
        std::function<void()> leave, back;
        bool editKeepsIt; // Qt's line edit drops its selection when the focus moves on
    } ways[] = {
        {"another control takes the focus", [&] { MouseClick(button, 10, 10); }, nullptr, false},
        {"another window comes in front",
         [&] {
             other->Show();
             Pump();
             QApplication::setActiveWindow(W(other));
             Pump();
         },
         [&] {
             QApplication::setActiveWindow(W(form));
             Pump();
         },
         true},
    };
    for (const auto& way : ways) {
        for (TControl* box : std::initializer_list<TControl*>{rich, edit}) {
            SCOPED_TRACE(std::string(way.how) + (box == rich ? ", rich-text box" : ", edit box"));
            box->SetText("выделенный текст");
            box->SetFocus();
            // The second argument is a length, as the clipboard test's use of it shows: 3 and 8
            // select the eight characters at positions 3 to 10 of the sixteen, counted from zero.
            if (box == rich) rich->SelectText(3, 8);
            else edit->SelectText(3, 8);
            Pump();
            ASSERT_TRUE(box->Focused());
            // Without this check the count of 0 further down would prove nothing, as it would also
            // hold for a box that never drew its selection.
            EXPECT_GT(HighlightedPixels(box), 0);
            const auto selection = Caret(box);
            way.leave();
            EXPECT_FALSE(box->Focused());
            EXPECT_EQ(HighlightedPixels(box), 0);
            // The rich-text box must keep its selection both ways. The edit box is compared only
            // in the window case, where editKeepsIt is true.
            if (box == rich || way.editKeepsIt) {
                EXPECT_EQ(Caret(box), selection) << "the selection is kept, only not shown";
            }
            // The first way has no return step, so its cases end here. Only the change of window
            // is undone, and the selection must then show again without being made anew.
            if (!way.back) continue;
            way.back();
            EXPECT_TRUE(box->Focused());
            EXPECT_GT(HighlightedPixels(box), 0);
        }
    }
    delete other;
}

TEST_F(VclTest, CopyAndCutPutTheSelectionOnTheClipboardExactly)
{
    auto* rich = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 80, 200, 24);
    ShowForm();
    // Texts with spaces and marks that plain-text conversions like to change.
    const struct {
        const char* what;
        std::string text;
        bool multiline;
    } texts[] = {
        {"no-break spaces", "a\u00A0b\u00A0\u00A0c", false},
        {"other special spaces", "figure\u2007narrow\u202Fthin\u2009ideographic\u3000zero\u200Bwidth", false},
        {"soft hyphen and joiners", "soft\u00ADhyphen zwj👩\u200D💻 non\u200Cjoiner", false},
        {"any script", "Яйчейка 中文 😀👍🏽 ½", false},
        {"line breaks", "first line\nsecond\u00A0line\n\nlast", true},
        {"a line separator", "one\u2028two", true},
    };
    // Converts to UTF-8, the form in which the samples are written, so the comparisons are byte
    // for byte.
    auto clipboard = [] { return QApplication::clipboard()->text().toStdString(); };
    for (const auto& t : texts) {
        for (TControl* box : std::initializer_list<TControl*>{rich, edit}) {
            // The edit box is a single line, so the samples with line breaks or a line separator
            // go through the rich-text box alone.
            if (t.multiline && box == edit) continue;
            SCOPED_TRACE(std::string(t.what) + (box == rich ? ", rich-text box" : ", edit box"));
            box->SetText(t.text);
            box->SetFocus();
            // The keys are sent to the form, so the focus set just before decides which box acts
            // on them.
            Key(form, Qt::Key_A, Qt::ControlModifier);
            Key(form, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(clipboard(), t.text);

            // A part of it, from its second character to its last but one.
            const QString all = QString::fromStdString(t.text);
            // Counts UTF-16 units, as QString does. The first sample has 6 units, so 1 and 4 take
            // all but its a and its c. Each sample begins and ends with a character of one unit,
            // so neither end of the selection falls inside a surrogate pair.
            const int from = 1, length = int(all.size()) - 2;
            if (box == rich) rich->SelectText(from, length);
            else edit->SelectText(from, length);
            Key(form, Qt::Key_X, Qt::ControlModifier);
            EXPECT_EQ(clipboard(), all.mid(from, length).toStdString());
            // The cut leaves the caret where the part was taken out, so pasting there must restore
            // the whole text. This checks the paste as well as the cut.
            Key(form, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box->Text(), t.text) << "cut and pasted back";
        }
    }
}

// What a clipboard holds while its owner changes hands in the middle of a
// paste: no formats to tell, text when asked for it, or nothing at all.
class HalfGoneData : public QMimeData {
public:
    explicit HalfGoneData(QString text) : text_(std::move(text)) {}
    // Tells of no formats although retrieveData may still deliver text, so a box that asks for the
    // formats first and one that goes straight for the text get answers that don't agree.
    QStringList formats() const override { return {}; }
    bool hasFormat(const QString&) const override { return false; }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        // A null string means that nothing arrives. Matching the start of the type also answers
        // requests that name a character set after text/plain.
        if (text_.isNull() || !type.startsWith(QLatin1String("text/plain"))) return {};
        return text_;
    }

private:
    QString text_;
};

// Every box takes a paste of such data without going down, and keeps
// exactly the text that arrived.
TEST_F(VclTest, APasteWhileTheClipboardChangesHandsTakesWhatArrives)
{
    auto* rich = Put<TRichEdit>(form, 8, 8, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 80, 200, 24);
    ShowForm();
    const struct {
        const char* what;
        QString arrives;
        std::string kept;
    } cases[] = {
        {"text", QStringLiteral("чужой 中文 😀"), "чужой 中文 😀"},
        {"nothing", QString(), ""},
    };
    for (const auto& c : cases)
        for (TControl* box : std::initializer_list<TControl*>{rich, edit}) {
            SCOPED_TRACE(std::string(c.what) + (box == rich ? ", rich-text box" : ", edit box"));
            // Emptied first, so that whatever the box holds afterwards can only have come from the
            // paste.
            box->SetText("");
            box->SetFocus();
            // The clipboard takes ownership of the data, so each box gets an object of its own and
            // the test deletes none.
            QApplication::clipboard()->setMimeData(new HalfGoneData(c.arrives));
            Key(form, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box->Text(), c.kept);
        }
}

TEST_F(VclTest, ARadioGroupIsOneTabStopAndTheArrowsMoveAndCheckWithinIt)
{
    auto* before = Put<TButton>(form, 200, 8, 75, 25);
    // These four have the form as parent and the two in b have the group box, which makes two
    // separate groups. The fourth is hidden below, so that the arrows have something to pass over.
    TRadioButton* a[] = {Put<TRadioButton>(form, 8, 8, 100, 20), Put<TRadioButton>(form, 8, 30, 100, 20),
                         Put<TRadioButton>(form, 8, 52, 100, 20), Put<TRadioButton>(form, 8, 74, 100, 20)};
    auto* box = Put<TGroupBox>(form, 8, 100, 150, 80);
    TRadioButton* b[] = {Put<TRadioButton>(form, 8, 20, 100, 20, box), Put<TRadioButton>(form, 8, 45, 100, 20, box)};
    auto* after = Put<TButton>(form, 200, 40, 75, 25);
    a[3]->SetVisible(false);
    a[1]->SetChecked(true);
    ShowForm();
    const std::vector<std::pair<const char*, const TControl*>> named = {
        {"before", before}, {"a0", a[0]}, {"a1", a[1]}, {"a2", a[2]}, {"a3", a[3]}, {"b0", b[0]}, {"b1", b[1]}, {"after", after}};
    // Gives the name of the first control in the list that reports the focus, or none, so a
    // failure names the place where the focus really went.
    auto focused = [&] {
        for (const auto& [name, c] : named)
            if (c->Focused()) return std::string(name);
        return std::string("none");
    };
    // Writes one group of marks per radio button, each followed by a space. With only a1 checked
    // and a tab stop the result is "- xt - - - - ", and the trailing space has to be in the
    // table's strings too.
    auto state = [&] {
        std::string s;
        for (TRadioButton* r : {a[0], a[1], a[2], a[3], b[0], b[1]})
            s += std::string(r->Checked() ? "x" : "-") + (r->TabStop() ? "t" : "") + " ";
        return s;
    };
    // Starts on the control created first. The expected Tab steps follow the order of creation and
    // not the positions on the form: before, the a group, the b group, after, then round to
    // before.
    before->SetFocus();
    // Each step: a key (or a click on b1), then the focus and, per radio
    // button of a0..a3 and b0..b1, checked (x) and tab stop (t).
    const struct {
        // Zero marks the one row that clicks b1 instead of pressing a key.
        int key;
        Qt::KeyboardModifiers mods;
        const char* focus;
        const char* radios;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, "a1", "- xt - - - - "},
        {Qt::Key_Tab, Qt::NoModifier, "after", "- xt - - - - "},
        {Qt::Key_Backtab, Qt::ShiftModifier, "a1", "- xt - - - - "},
        {Qt::Key_Down, Qt::NoModifier, "a2", "- - xt - - - "},
        {Qt::Key_Right, Qt::NoModifier, "a0", "xt - - - - - "}, // round, past the hidden one
        {Qt::Key_Up, Qt::NoModifier, "a2", "- - xt - - - "},
        {Qt::Key_Left, Qt::NoModifier, "a1", "- xt - - - - "},
        {Qt::Key_Left, Qt::NoModifier, "a0", "xt - - - - - "},
        {0, Qt::NoModifier, "b1", "xt - - - - xt "}, // a click on b1
        {Qt::Key_Up, Qt::NoModifier, "b0", "xt - - - xt - "},
        {Qt::Key_Up, Qt::NoModifier, "b1", "xt - - - - xt "},
        {Qt::Key_Tab, Qt::NoModifier, "after", "xt - - - - xt "},
        {Qt::Key_Tab, Qt::NoModifier, "before", "xt - - - - xt "},
        {Qt::Key_Tab, Qt::NoModifier, "a0", "xt - - - - xt "},
        {Qt::Key_Tab, Qt::NoModifier, "b1", "xt - - - - xt "},
    };
    // The rows run without a reset, so each starts from the focus and checks the last one left. In
    // the second row nothing in b is checked and it has no tab stop, so Tab goes from a1 straight
    // to after. Once b1 has been clicked, Tab from a0 stops there, and a0 stays checked because
    // the groups are separate.
    for (const auto& step : steps) {
        SCOPED_TRACE(::testing::Message() << "key " << std::hex << step.key << " to " << step.focus);
        if (step.key)
            Key(form, step.key, step.mods);
        else
            MouseClick(b[1], 6, 10);
        EXPECT_EQ(focused(), step.focus);
        EXPECT_EQ(state(), step.radios);
        // The widget keeps a checked state of its own, so it is compared with the control's after
        // every step.
        for (TRadioButton* r : {a[0], a[1], a[2], a[3], b[0], b[1]}) EXPECT_EQ(static_cast<QRadioButton*>(W(r))->isChecked(), r->Checked());
    }
}

TEST_F(VclTest, AControlHiddenWhileItHoldsTheFocusLeavesItToTheWindow)
{
    auto* edit = Put<TEdit>(form, 8, 8, 100, 24);
    auto* button = Put<TButton>(form, 8, 40, 75, 25);
    auto* box = Put<TGroupBox>(form, 120, 8, 150, 80);
    auto* radio = Put<TRadioButton>(form, 8, 20, 100, 20, box);
    radio->SetChecked(true);
    auto* hiddenAtFirst = Put<TButton>(form, 8, 80, 75, 25);
    hiddenAtFirst->SetVisible(false);
    TForm* other = new TForm(nullptr);
    other->SetClientSize(100, 60);
    const struct {
        const char* what;
        TControl* focus;
        // The control to hide need not be the one with the focus: in the second case the group box
        // goes, and the radio button inside it disappears along with it.
        TControl* hide;
        bool windowInactive;
    } cases[] = {
        {"a focused button", button, button, false},
        {"a group box holding the focused radio button", radio, box, false},
        {"a button focused in a window that is not active", button, button, true},
    };
    // Names a control that is already hidden when the form is first shown, so the focus has to
    // start on the window itself.
    form->SetActiveControl(hiddenAtFirst);
    ShowForm();
    QApplication::setActiveWindow(W(form));
    Pump();
    EXPECT_EQ(QApplication::focusWidget(), W(form)) << "the window's active control was hidden";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings back what an earlier case hid, since the control has to be visible again to take
        // the focus.
        button->SetVisible(true);
        box->SetVisible(true);
        c.focus->SetFocus();
        ASSERT_TRUE(c.focus->Focused());
        // The focus is given while the form is active, and only then does the other window come in
        // front. The button is thus hidden while its window merely remembers it as the focused
        // one.
        if (c.windowInactive) {
            other->Show();
            QApplication::setActiveWindow(W(other));
            Pump();
        }
        c.hide->SetVisible(false);
        Pump();
        // The form has to be active again before the check, because focusWidget() tells of the
        // application's focus and would otherwise not speak of this window.
        if (c.windowInactive) {
            QApplication::setActiveWindow(W(form));
            Pump();
        }
        EXPECT_EQ(QApplication::focusWidget(), W(form));
        // The edit box is visible and could take the focus, so this catches a hidden control
        // passing it along to a neighbour.
        EXPECT_FALSE(edit->Focused());
        // Enter and the arrows reach the window, where nothing takes them.
        Key(form, Qt::Key_Down);
        Key(form, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), W(form));
    }
    delete other;
}

TEST_F(VclTest, TheButtonEnterWouldClickWearsTheHeavyFrame)
{
    auto* def = Put<TButton>(form, 8, 8, 75, 25);
    def->SetDefault(true);
    auto* cancel = Put<TButton>(form, 90, 8, 75, 25);
    cancel->SetCancel(true);
    auto* push = Put<TButton>(form, 170, 8, 75, 25);
    auto* rich = Put<TRichEdit>(form, 8, 40, 200, 60);
    auto* edit = Put<TEdit>(form, 8, 110, 200, 24);
    auto* radio = Put<TRadioButton>(form, 8, 140, 100, 20);
    ShowForm();
    // Gives one mark per button in the order default, cancel, push, so "-#-" means that only the
    // cancel button has the frame.
    auto framed = [&] {
        std::string s;
        for (TButton* b : {def, cancel, push}) s += static_cast<QPushButton*>(W(b))->isDefault() ? "#" : "-";
        return s;
    };
    EXPECT_EQ(framed(), "#--") << "before anything has the focus";
    const struct {
        const char* how;
        std::function<void()> focus;
        const char* framed;
    } steps[] = {
        {"rich-text box", [&] { rich->SetFocus(); }, "#--"},
        {"push button clicked", [&] { MouseClick(push, 10, 10); }, "--#"},
        {"edit box", [&] { MouseClick(edit, 10, 10); }, "#--"},
        {"cancel button", [&] { cancel->SetFocus(); }, "-#-"},
        {"radio button", [&] { radio->SetFocus(); }, "#--"},
        {"default button itself", [&] { def->SetFocus(); }, "#--"},
        {"push button by Tab", [&] {
             // Focus is put on the cancel button first because the push button was created right
             // after it, so a single Tab leads there.
             cancel->SetFocus();
             Key(form, Qt::Key_Tab);
         }, "--#"},
        {"default button taken away", [&] { def->SetDefault(false); }, "--#"},
        {"back to the edit box", [&] { edit->SetFocus(); }, "---"},
    };
    // The rows build on one another. A push button with the focus takes the frame, and otherwise
    // the default button has it. When the default is taken away the focus is still on the push
    // button, which keeps the frame; moving on to the edit box then leaves no button framed.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.how);
        step.focus();
        Pump();
        EXPECT_EQ(framed(), step.framed);
    }
}

TEST_F(VclTest, TheErrorBoxShowsTheWholeMessage)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    // The handler holds this by reference and throws whatever the loop has stored in it last, so
    // one handler serves all the cases.
    std::string message;
    button->OnClick = [&](TObject*) { throw Exception(message); };
    ShowForm();
    // Two long runs without a space, which can only be wrapped inside the word. The last case
    // below has spaces and can wrap between words.
    const std::string word(600, 'x'), cyrillic = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "Ж";
        return s;
    }();
    const std::string cases[] = {
        "short",
        "'" + word + "' is not a valid floating point value",
        "'" + cyrillic + "' is not a valid floating point value",
        [] {
            std::string s;
            for (int i = 0; i < 120; ++i) s += "слово ";
            return s + "конец";
        }(),
    };
    for (const std::string& m : cases) {
        SCOPED_TRACE(m.substr(0, 20));
        message = m;
        bool seen = false;
        // Queued before the click, because the box runs its own loop inside MouseClick. The
        // callback runs in that loop and has to press OK for the click to return.
        Queue([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // A failed ASSERT leaves only this callback and not the test, so the flag tells the
            // test whether a box was found at all.
            seen = true;
            // QMessageBox has no accessor for the label that shows its text, so the label is found
            // by the object name Qt gives it.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            const QString text = box->text();
            EXPECT_EQ(text.toStdString(), m + ".");
            // Every character lies inside the label, and the box on the screen.
            const QRect room = label->contentsRect();
            // Lays the text out again at the label's own width, with a height limit too large to
            // matter (1 << 20 is 1048576 pixels) and breaks allowed anywhere. The resulting height
            // is what the whole message needs.
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                                   Qt::TextWrapAnywhere, text);
            EXPECT_LE(needed.height(), room.height());
            EXPECT_LE(needed.width(), room.width());
            EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
            // ...and is drawn there: the last line has ink.
            const QImage shot = label->grab().toImage();
            int lowest = -1;
            // The rows are scanned from the top, so lowest ends as the last one holding a pixel
            // darker than grey 100, or as -1 when nothing is drawn.
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (qGray(shot.pixel(x, y)) < 100) lowest = y;
            EXPECT_GT(lowest, room.top() + needed.height() - label->fontMetrics().height());
            box->button(QMessageBox::Ok)->click();
        });
        MouseClick(button, 40, 15);
        EXPECT_TRUE(seen);
    }
}

TEST_F(VclTest, AnErrorBoxTallerThanTheScreenKeepsItsButtonOnIt)
{
    auto* button = Put<TButton>(form, 10, 10, 80, 30);
    // Long enough that the message cannot be shown in full on an ordinary screen, so the box has
    // to be limited in height.
    button->OnClick = [&](TObject*) { throw Exception(std::string(40000, 'x')); };
    ShowForm();
    bool seen = false;
    Queue([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->height(), screen.height());
        EXPECT_LE(box->width(), screen.width());
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        // A box cut down to the screen's height could still have its button outside its own edge.
        // The button's corner is therefore carried into the box's coordinates and its whole
        // rectangle checked.
        EXPECT_TRUE(box->rect().contains(QRect(ok->mapTo(box, QPoint(0, 0)), ok->size())));
        ok->click();
    });
    MouseClick(button, 40, 15);
    EXPECT_TRUE(seen);
}

} // namespace

// A picture face and a stock glyph as a button hands them to the screen: drawn
// anew at the device pixel ratio, not a designed-size bitmap blown up.
TEST_F(VclTest, PictureFacesAreDrawnAtTheScreensPixelRatio)
{
    auto* face = Put<TBitBtn>(form, 8, 8, 81, 30);
    face->SetGlyph(TGlyph::Face("Предыдущий", false, clBlack, clTeal));
    auto* stock = Put<TBitBtn>(form, 8, 48, 81, 30);
    stock->SetKind(TBitBtnKind::bkYes);
    ShowForm();

    for (const TBitBtn* button : {face, stock}) {
        const TGlyph& g = button->Glyph();
        // Taken from the real widget, so the test sees the icon the button will paint and not the
        // glyph it was made from.
        const QIcon icon = qobject_cast<QPushButton*>(W(button))->icon();
        for (const qreal scale : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << g.Text << " at " << scale);
            const QImage img = icon.pixmap(QSize(g.Width, g.Height), scale).toImage();
            EXPECT_EQ(img.devicePixelRatio(), scale);
            // Fractions are rounded up: a glyph 19 wide at 1.5 would come to 28.5 and has to give
            // 29 pixels.
            EXPECT_EQ(img.size(), QSize(int(std::ceil(g.Width * scale)), int(std::ceil(g.Height * scale))));
            // The picture's bottom-left colour is the transparent one.
            EXPECT_EQ(qAlpha(img.pixel(0, img.height() - 1)), 0);
            EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, img.height() - 1)), 0);
            // Only at exactly twice the size would each pixel of an enlarged bitmap become a 2 x 2
            // block, so the next check makes sense at this scale alone.
            if (scale != 2.0) continue;
            // A bitmap blown up to twice its size is made of 2 x 2 blocks of
            // one colour; one drawn at that size has finer edges.
            int finer = 0;
            for (int y = 0; y + 1 < img.height(); y += 2)
                for (int x = 0; x + 1 < img.width(); x += 2) {
                    const QRgb p = img.pixel(x, y);
                    // Adds one for each block in which some pixel differs from the top-left one. A
                    // doubled bitmap would score 0.
                    finer += img.pixel(x + 1, y) != p || img.pixel(x, y + 1) != p || img.pixel(x + 1, y + 1) != p;
                }
            EXPECT_GT(finer, 20);
        }
        // Disabled, the picture shows greyed.
        const QImage normal = icon.pixmap(QSize(g.Width, g.Height), 1.0).toImage();
        const QImage grey = icon.pixmap(QSize(g.Width, g.Height), 1.0, QIcon::Disabled).toImage();
        EXPECT_EQ(grey.size(), normal.size());
        EXPECT_NE(grey, normal);
    }
}
