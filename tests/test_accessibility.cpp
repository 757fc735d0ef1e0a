// What a screen reader gets: the class library's names, hover twins and
// presses, and zelmora's windows through Qt's accessible interfaces (the ones
// AT-SPI serves), walked and pressed as a screen reader does.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Cp1251.h"
#include "KeeperFixture.h"

namespace testing_support {
namespace {

// The class library alone ------------------------------------------------------

class Library : public ::testing::Test {
protected:
    // Pumping before the delete lets work the test queued run while the form still exists. The
    // forms list is reset after the delete, and the second pump takes whatever the destruction
    // itself queued, so nothing reaches the next test.
    ~Library() override
    {
        Pump();
        delete form;
        Application->ResetForms();
        Pump();
    }
    // The form is both owner and parent here. Tests that delete a control themselves do it before
    // the fixture deletes the form; the rest are left to the form.
    template <class T>
    T* Put(int l, int t, int w, int h)
    {
        T* c = new T(form);
        c->SetParent(form);
        c->SetBounds(l, t, w, h);
        return c;
    }
    // Without a click argument the button gets no handler, which is how the tests make a plain
    // base face. The handler holds its own copy of click, so a temporary lambda may be passed.
    TBitBtn* Face(int l, int t, int w, int h, std::function<void()> click = nullptr)
    {
        auto* b = Put<TBitBtn>(l, t, w, h);
        b->SetGlyph(TGlyph::Face("Лицо", false, clBlack));
        if (click) b->OnClick = [click](TObject*) { click(); };
        return b;
    }
    // Made before each test body but not shown; a test that needs presses to arrive has to call
    // Show() itself.
    TForm* form = new TForm(Application);
};

TEST_F(Library, NamesComeFromTheProgramElseTheCaptionElseTheFace)
{
    auto* button = Put<TButton>(0, 0, 50, 20);
    button->SetCaption("&Да");
    auto* face = Face(0, 30, 81, 30);
    auto* stock = Put<TBitBtn>(0, 60, 81, 30);
    stock->SetKind(TBitBtnKind::bkOK);
    auto* notebook = Put<TTabbedNotebook>(100, 0, 200, 100);
    notebook->AddPage("Первая");
    TTabPage* second = notebook->AddPage("Вторая");
    auto* blank = Put<TButton>(0, 100, 50, 20);
    // One row for each source of a name: a caption loses its '&' ("&Да" gives "Да"), a face gives
    // its glyph's name, a stock button its kind's word, a page its tab's text, and a button with
    // none of these gives an empty string.
    const struct {
        TControl* control;
        std::string name;
    } cases[] = {{button, "Да"}, {face, "Лицо"}, {stock, "OK"}, {second, "Вторая"}, {blank, ""}};
    for (const auto& c : cases) EXPECT_EQ(c.control->AccessibleName(), c.name) << c.name;

    blank->SetAccessibleName("Без действия");
    face->SetAccessibleName("Выполнить");
    EXPECT_EQ(blank->AccessibleName(), "Без действия");
    EXPECT_EQ(face->AccessibleName(), "Выполнить");
    // A caption written later does not take over a given name.
    blank->SetCaption("B");
    EXPECT_EQ(blank->AccessibleName(), "Без действия");
}

TEST_F(Library, TheProgramPairsEachFaceWithItsTwin)
{
    // Lying over another face with a click handler makes no twin; only the
    // program's pairing does, and a later pairing replaces an earlier one.
    TBitBtn* base = Face(8, 8, 81, 30);
    TBitBtn* over = Face(9, 9, 81, 30, [] {});
    EXPECT_EQ(base->HoverTwin(), nullptr);
    EXPECT_FALSE(over->IsHoverTwin());
    EXPECT_TRUE(over->AccessibleShown());

    base->SetHoverTwin(over);
    EXPECT_EQ(base->HoverTwin(), over);
    EXPECT_TRUE(over->IsHoverTwin());
    EXPECT_FALSE(over->AccessibleShown());
    EXPECT_FALSE(base->IsHoverTwin());

    TBitBtn* other = Face(9, 9, 81, 30, [] {});
    base->SetHoverTwin(other);
    EXPECT_FALSE(over->IsHoverTwin());
    EXPECT_TRUE(other->IsHoverTwin());

    // Either side may go first.
    delete other;
    // The base has to forget a deleted twin, or the next SetHoverTwin would start from a dangling
    // pointer. The lines after it check the opposite order, where the twin outlives its base and
    // stops being a twin.
    EXPECT_EQ(base->HoverTwin(), nullptr);
    base->SetHoverTwin(over);
    delete base;
    EXPECT_FALSE(over->IsHoverTwin());
    delete over;
}

TEST_F(Library, APressOnABaseClicksItsTwinThroughTheGuard)
{
    ShownErrors errors;
    int clicks = 0;
    TBitBtn* base = Face(8, 8, 81, 30);
    TBitBtn* twin = Face(9, 9, 81, 30, [&] {
        ++clicks;
        throw std::runtime_error("Сбой");
    });
    base->SetHoverTwin(twin);
    // The twin is hidden, as it is when the pointer is elsewhere. The press goes to the base and
    // must still run the twin's handler once.
    twin->SetVisible(false);
    form->Show();
    base->UserPress();
    EXPECT_EQ(clicks, 1);
    // The handler's exception does not leave UserPress(); it ends as a shown error, with a full
    // stop added: "Сбой" becomes "Сбой.".
    EXPECT_EQ(errors.texts, std::vector<std::string>{"Сбой."});
}

TEST_F(Library, APressReachesOnlyAControlThatTakesInput)
{
    int clicks = 0;
    auto* button = Put<TButton>(0, 0, 50, 20);
    button->OnClick = [&](TObject*) { ++clicks; };
    auto* box = Put<TGroupBox>(100, 0, 100, 100);
    auto* inBox = new TButton(form);
    inBox->SetParent(box);
    inBox->OnClick = [&](TObject*) { ++clicks; };

    // The window is not shown yet.
    button->UserPress();
    EXPECT_EQ(clicks, 0);
    form->Show();
    const struct {
        const char* what;
        std::function<void()> set, undo;
        TControl* pressed;
    } cases[] = {
        {"hidden", [&] { button->SetVisible(false); }, [&] { button->SetVisible(true); }, button},
        {"disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }, button},
        {"in a hidden box", [&] { box->SetVisible(false); }, [&] { box->SetVisible(true); }, inBox},
    };
    // Each case presses twice: blocked, where the count stays 0, and after undo, where it becomes
    // 1. The second press proves that the block stopped the first one and not a missing handler.
    // The count then goes back to 0 for the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        c.pressed->UserPress();
        EXPECT_EQ(clicks, 0);
        c.undo();
        c.pressed->UserPress();
        EXPECT_EQ(clicks, 1);
        clicks = 0;
    }

    // Another window shown modally takes all input.
    auto* modal = new TForm(Application);
    // ShowModal() returns only when the window closes, so the press is queued beforehand and runs
    // inside the modal loop. The Close() in the same lambda is what lets the test go on.
    Queue([&] {
        button->UserPress();
        modal->Close();
    });
    modal->ShowModal();
    EXPECT_EQ(clicks, 0);
    delete modal;
}

// zelmora's windows as a screen reader walks them --------------------------------

QAccessibleInterface* Iface(const TControl* c) { return QAccessible::queryAccessibleInterface(W(c)); }

std::string Name(QAccessibleInterface* i) { return i->text(QAccessible::Name).toStdString(); }

// Visits a node before its children and checks the tree on the way: each child must report the
// index it was reached by and the parent it was reached from. A null child ends only the current
// level, because ASSERT_TRUE returns from this call alone and the callers carry on.
void Walk(QAccessibleInterface* i, const std::function<void(QAccessibleInterface*)>& f)
{
    f(i);
    for (int k = 0; k < i->childCount(); ++k) {
        QAccessibleInterface* child = i->child(k);
        ASSERT_TRUE(child) << Name(i) << " child " << k;
        EXPECT_EQ(i->indexOfChild(child), k) << Name(child);
        EXPECT_EQ(child->parent(), i) << Name(child);
        Walk(child, f);
    }
}

// The form's own interface comes first in the list, followed by its descendants. Names and Find
// are built on this, so each lookup in these tests also checks the links of the whole tree.
std::vector<QAccessibleInterface*> Offered(const TForm* form)
{
    std::vector<QAccessibleInterface*> all;
    Walk(Iface(form), [&](QAccessibleInterface* i) { all.push_back(i); });
    return all;
}

// A multiset keeps duplicates, so a face offered twice, once as base and once as twin, makes a
// comparison fail where a set would hide it.
std::multiset<std::string> Names(const TForm* form, QAccessible::Role role)
{
    std::multiset<std::string> names;
    for (QAccessibleInterface* i : Offered(form))
        if (i->role() == role) names.insert(Name(i));
    return names;
}

// Returns the first match in walking order. A miss is recorded as a failure and gives nullptr,
// which Post and the callers that use the result directly have to check for.
QAccessibleInterface* Find(const TForm* form, QAccessible::Role role, const std::string& name)
{
    for (QAccessibleInterface* i : Offered(form))
        if (i->role() == role && Name(i) == name) return i;
    ADD_FAILURE() << "no " << name;
    return nullptr;
}

// The press itself comes a turn later, as after a screen reader's call.
void Post(QAccessibleInterface* i)
{
    ASSERT_TRUE(i && i->actionInterface());
    i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// For presses whose effect is wanted on return. A press that opens a modal window goes through
// Post instead, with the closing step queued behind it, because this Pump would not come back
// until the window closed.
void Press(QAccessibleInterface* i)
{
    Post(i);
    Pump();
}

// One Cyrillic letter is enough, so a name that mixes scripts passes; an empty string does not.
bool Cyrillic(const std::string& s)
{
    for (QChar c : QString::fromStdString(s))
        if (c.script() == QChar::Script_Cyrillic) return true;
    return false;
}

class Screen : public KeeperTest {};

TEST_F(Screen, EveryOfferedControlShowsAndHasAName)
{
    Start();
    Advance(200); // the status word
    Form1->BitBtn12->Click();
    Pump();
    // The casts give both list elements the same type, without which the braced list could not be
    // deduced.
    for (const TForm* form : {static_cast<TForm*>(Form1), static_cast<TForm*>(Form2)})
        for (QAccessibleInterface* i : Offered(form)) {
            const std::string name = Name(i);
            SCOPED_TRACE(form->Name() + ": " + name);
            EXPECT_FALSE(i->state().invisible);
            EXPECT_FALSE(name.empty());
            EXPECT_EQ(OutsideCp1251(name), "");
        }
    // The names zelmora gives are Russian; only captions keep their words.
    for (QAccessibleInterface* i : Offered(Form1))
        if (i->role() != QAccessible::Window) {
            // The window node is left out because its name is the Latin "Zelmora". The settings
            // window is not checked this way, as it has captions such as "Play" and cell numbers.
            EXPECT_TRUE(Cyrillic(Name(i))) << Name(i);
        }
}

TEST_F(Screen, MainWindowOffersTheFacesOnceAndNoHiddenButton)
{
    Start();
    EXPECT_EQ(Iface(Form1)->role(), QAccessible::Window);
    const std::multiset<std::string> buttons{"Предыдущий", "Следующий", "просмотр", "Принять", "Выход", "Опции",
                                             "Задачник", "Стереть всё", "Пуск", "Стоп", "Без действия"};
    EXPECT_EQ(Names(Form1, QAccessible::PushButton), buttons);
    // A shown twin covers its base; the base still stands for both.
    MouseMove(Form1->BitBtn2, 40, 15);
    // Without this check the comparison below could pass with the twin still hidden, and the
    // covered state would go untested.
    ASSERT_TRUE(Form1->BitBtn5->Visible());
    EXPECT_EQ(Names(Form1, QAccessible::PushButton), buttons);
    EXPECT_EQ(Names(Form1, QAccessible::EditableText), (std::multiset<std::string>{"Текст ячейки", "Номер ячейки"}));
    // The editor is one text, without its viewport and scroll bars.
    QAccessibleInterface* editor = Find(Form1, QAccessible::EditableText, "Текст ячейки");
    EXPECT_EQ(editor->childCount(), 0);
}

TEST_F(Screen, PressingAFaceDoesWhatAClickOnItsTwinDoes)
{
    Start();
    QAccessibleInterface* editor = Find(Form1, QAccessible::EditableText, "Текст ячейки");
    ASSERT_TRUE(editor && editor->editableTextInterface() && editor->textInterface());
    editor->editableTextInterface()->insertText(0, QStringLiteral("первая"));
    Pump(); // the edit comes after the screen reader's call, as a press does
    EXPECT_EQ(Form1->RichEdit1->Text(), "первая");

    // The rows depend on their order. "первая" is in the editor at cell 1: accepting stores it and
    // empties the editor, the next cell is empty, going back brings the text up again, a second
    // accept clears the editor, and the view button fetches the text from the same cell.
    const struct {
        const char* face;
        int cell;
        std::string editor;
    } steps[] = {
        {"Принять", 1, ""},
        {"Следующий", 2, ""},
        {"Предыдущий", 1, "первая"}, // AutoView is on from the start
        {"Принять", 1, ""},
        {"просмотр", 1, "первая"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.face);
        Press(Find(Form1, QAccessible::PushButton, s.face));
        EXPECT_EQ(Cells.CurrentCell, s.cell);
        // The editor is read through its accessible text, so each step also shows that a screen
        // reader sees the same content as the control holds.
        EXPECT_EQ(editor->textInterface()->text(0, editor->textInterface()->characterCount()).toStdString(), s.editor);
    }
    EXPECT_EQ(Cells.CellText[1], "первая");
    Press(Find(Form1, QAccessible::PushButton, "Опции"));
    EXPECT_TRUE(Form2->Visible());
}

TEST_F(Screen, SettingsOfferTheShownPageAndTheCellChoiceOnlyWhileChosen)
{
    Start();
    Form1->BitBtn12->Click();
    Pump();
    // Pages are offered as panes only while in front, whereas all four tabs are offered
    // throughout. That is why a control must be looked up while its own page is shown.
    const auto pages = [] { return Names(Form2, QAccessible::Pane); };
    EXPECT_EQ(pages(), std::multiset<std::string>{"Play"});
    EXPECT_EQ(Names(Form2, QAccessible::PageTab), (std::multiset<std::string>{"Режимы", "Play", "Очистка", "Управление"}));
    EXPECT_EQ(Names(Form2, QAccessible::Slider), (std::multiset<std::string>{"Назад", "Вперёд"}));

    Press(Find(Form2, QAccessible::PageTab, "Очистка"));
    EXPECT_EQ(Form2->TabbedNotebook1->PageIndex(), 2);
    EXPECT_EQ(pages(), std::multiset<std::string>{"Очистка"});
    EXPECT_EQ(Names(Form2, QAccessible::Grouping), std::multiset<std::string>{"Какие ячейки"});

    Form2->RadioButton6->SetChecked(true); // "выбрать"
    // The cell choice appears on a timer tick after the radio button is checked, so the clock has
    // to move by one interval before the group can be found.
    Advance(vcl::MinTimerInterval);
    EXPECT_EQ(Names(Form2, QAccessible::Grouping), (std::multiset<std::string>{"Какие ячейки", "Номер ячейки"}));
    EXPECT_EQ(Names(Form2, QAccessible::RadioButton).count("6"), 1u);
    // A press checks a radio button as a click does.
    Press(Find(Form2, QAccessible::RadioButton, "6"));
    EXPECT_TRUE(Form2->RadioButton13->Checked());
    EXPECT_TRUE(Find(Form2, QAccessible::RadioButton, "6")->state().checked);
}

TEST_F(Screen, ModalWindowsAreDialogsAndHiddenWindowsAreNotOffered)
{
    Start();
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    // Reads the application's children afresh at each call, so the same lambda serves before,
    // during and after a modal window.
    const auto windows = [app] {
        std::multiset<std::string> names;
        for (int k = 0; k < app->childCount(); ++k) names.insert(Name(app->child(k)));
        return names;
    };
    EXPECT_EQ(windows(), std::multiset<std::string>{"Zelmora"});

    std::multiset<std::string> shown;
    std::multiset<std::string> buttons;
    QAccessible::Role role = QAccessible::NoRole;
    Post(Find(Form1, QAccessible::PushButton, "Задачник"));
    // Order matters: the posted press runs first and opens the modal window, and this lambda then
    // runs inside that window's loop. It only collects values, which are compared after Pump()
    // returns, and it must close the window or Pump() would never return.
    Queue([&] {
        shown = windows();
        role = Iface(Form3)->role();
        buttons = Names(Form3, QAccessible::PushButton);
        Form3->Close();
    });
    Pump();
    EXPECT_EQ(shown, (std::multiset<std::string>{"Zelmora", "Задачник"}));
    EXPECT_EQ(role, QAccessible::Dialog);
    EXPECT_EQ(buttons, (std::multiset<std::string>{"Выход", "Выполнить"}));
    EXPECT_EQ(windows(), std::multiset<std::string>{"Zelmora"});

    Cells.CellText[3] = "текст";
    // The line above writes to the store directly, past the class library, so sleeping timers must
    // be told to look again. The test program fails a test whose timers slept through such a
    // change.
    vcl::NoteActivity();
    Post(Find(Form1, QAccessible::PushButton, "Стереть всё"));
    Queue([&] {
        role = Iface(Form5)->role();
        buttons = Names(Form5, QAccessible::PushButton);
        shown = Names(Form5, QAccessible::StaticText);
        // This press is only posted, so it takes effect after the lambda has returned, still
        // inside the modal loop. It both closes the dialog and clears cell 3.
        Post(Find(Form5, QAccessible::PushButton, "OK"));
    });
    Pump();
    EXPECT_EQ(role, QAccessible::Dialog);
    EXPECT_EQ(Name(Iface(Form5)), "Подтверждение");
    EXPECT_EQ(buttons, (std::multiset<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(shown, std::multiset<std::string>{"стереть всё?"});
    EXPECT_EQ(Cells.CellText[3], "");
}

TEST_F(Screen, MultiLineBoxesReadLineByLineAsShown)
{
    Start();
    Form1->BitBtn12->Click();
    Press(Find(Form2, QAccessible::PageTab, "Управление"));
    Advance(vcl::MinTimerInterval); // the help text
    QAccessibleInterface* help = Find(Form2, QAccessible::EditableText, "Справка");
    ASSERT_TRUE(help && help->textInterface());
    QAccessibleTextInterface* text = help->textInterface();
    const QString all = text->text(0, text->characterCount());
    // Walking line after line gives the whole text back, in lines that fit
    // the box, each found again from any offset inside it.
    QString joined;
    int lines = 0, start = 0, end = 0;
    QString line = text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
    // The limit of 100 ends the test if the interface never answers with an empty line.
    while (!line.isEmpty() && lines < 100) {
        // Each line must begin exactly where the text gathered so far ends, which rules out both
        // gaps and overlaps.
        EXPECT_EQ(start, joined.size());
        EXPECT_LT(line.size(), 80) << line.toStdString();
        int s2 = 0, e2 = 0;
        // An offset halfway through must give the same line as its start: for a line from 0 to 40,
        // asking at 20 has to return all of it.
        EXPECT_EQ(text->textAtOffset((start + end) / 2, QAccessible::LineBoundary, &s2, &e2), line);
        if (lines > 0) {
            int s3 = 0, e3 = 0;
            text->textBeforeOffset(start, QAccessible::LineBoundary, &s3, &e3);
            EXPECT_EQ(e3, start);
        }
        joined += line;
        ++lines;
        line = text->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
    }
    EXPECT_EQ(joined, all);
    // These lower bounds keep the walk from passing on an empty or one-line box, where the
    // comparison above would prove little.
    EXPECT_GT(all.size(), 500);
    EXPECT_GT(lines, 5);

    // A paragraph break ends a line too.
    QAccessibleInterface* editor = Find(Form1, QAccessible::EditableText, "Текст ячейки");
    Form1->RichEdit1->SetText("раз\nдва");
    // The break belongs to the line it ends: "раз\n" covers offsets 0 to 3 and "два" starts at 4.
    // Offset 1 lies inside the first line for both calls.
    EXPECT_EQ(editor->textInterface()->textAtOffset(1, QAccessible::LineBoundary, &start, &end), "раз\n");
    EXPECT_EQ(editor->textInterface()->textAfterOffset(1, QAccessible::LineBoundary, &start, &end), "два");
}

TEST_F(Screen, RadioButtonsAreOfferedInTheirGroupsInScreenOrder)
{
    Start();
    Form1->BitBtn12->Click();
    Press(Find(Form2, QAccessible::PageTab, "Режимы"));
    // Only direct children are taken, in the order the group offers them, so the result shows the
    // reading order. If the group is missing, Find records the failure and the list stays empty.
    const auto radios = [](const char* group) {
        std::vector<std::string> names;
        QAccessibleInterface* box = Find(Form2, QAccessible::Grouping, group);
        for (int i = 0; box && i < box->childCount(); ++i)
            if (box->child(i)->role() == QAccessible::RadioButton) names.push_back(Name(box->child(i)));
        return names;
    };
    EXPECT_EQ(radios("Режим"),
              (std::vector<std::string>{"быстрое занесение", "быстрое чтение", "быстрое закопирование", "отменить всё"}));
    Press(Find(Form2, QAccessible::PageTab, "Очистка"));
    Form2->RadioButton6->SetChecked(true);
    Advance(vcl::MinTimerInterval);
    EXPECT_EQ(radios("Номер ячейки"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(radios("Какие ячейки"), (std::vector<std::string>{"все яйчейки", "выбрать", "данную"}));
}

// While a screen reader listens: the lines heard and the accessibility
// events sent.
class Listening {
public:
    Listening()
    {
        vcl::qt::SetScreenReaderListening(true);
        vcl::AppScheduler().OnWrite = [this](const vcl::TComponent*, const char* what, const std::string& value) {
            if (std::string(what) == "Announce") heard.push_back(value);
        };
        // Qt takes a plain function pointer here, so the lambda cannot capture this and counts in
        // a static member instead.
        QAccessible::installUpdateHandler([](QAccessibleEvent*) { ++events; });
    }
    // The write hook captures this object, so it has to be removed before the object goes.
    ~Listening()
    {
        QAccessible::installUpdateHandler(nullptr);
        vcl::AppScheduler().OnWrite = nullptr;
        vcl::qt::SetScreenReaderListening(false);
    }
    std::vector<std::string> heard;
    // Shared by all instances and not reset by the constructor; a test sets it to 0 just before
    // the stretch it measures.
    static inline int events = 0;
};

TEST_F(Screen, TheStatusLineIsHeardOncePerChangeAndNeverWhileIdle)
{
    // Created before Start(), so that the opening line would be caught if it were announced.
    Listening reader;
    Start();
    Advance(1000);
    // The line the window opens with is not read out.
    EXPECT_EQ(reader.heard, std::vector<std::string>{});
    EXPECT_EQ(Form1->LiveLine(), "Яйчейка номер 1 пуста");

    // Filling the cell: heard once, although the status word is rewritten
    // ten times a second.
    Cells.CellText[1] = "текст";
    vcl::NoteActivity();
    Advance(vcl::LiveRegionSettleMs + 2 * vcl::MinTimerInterval);
    EXPECT_EQ(reader.heard, std::vector<std::string>{"Яйчейка номер 1 заполнена"});
    Listening::events = 0;
    // At ten rewrites a second the status word is written about fifty times here, and none of them
    // may send an event.
    Advance(5000);
    EXPECT_EQ(reader.heard.size(), 1u);
    EXPECT_EQ(Listening::events, 0);

    // Steps faster than the rest time: heard as the line they end in, once
    // the status word has followed the number to the empty cell.
    for (int i = 0; i < 3; ++i) {
        // Three steps 40 ms apart lead from cell 1 to cell 4. The lines for cells 2 and 3 never
        // rest long enough to be read out.
        Form1->BitBtn5->UserClick();
        Advance(40);
    }
    EXPECT_EQ(reader.heard.size(), 1u);
    Advance(vcl::LiveRegionSettleMs);
    EXPECT_EQ(reader.heard, (std::vector<std::string>{"Яйчейка номер 1 заполнена", "Яйчейка номер 4 пуста"}));
    // Back and forth to the same line says nothing new.
    Form1->BitBtn5->UserClick();
    // Cell 5 is current for only 20 ms before the step back to 4, so the line that settles equals
    // the last one heard and the count stays at 2.
    Advance(20);
    Form1->BitBtn4->UserClick();
    Advance(1000);
    EXPECT_EQ(reader.heard.size(), 2u);
}

TEST_F(Screen, NothingIsWatchedWhileNoScreenReaderListens)
{
    std::vector<std::string> writes;
    vcl::AppScheduler().OnWrite = [&](const vcl::TComponent* who, const char*, const std::string&) {
        if (who && who->Name().empty()) writes.push_back("a nameless component");
    };
    Start();
    Form1->BitBtn5->UserClick();
    Advance(1000);
    // The hook refers to the local list above and must not outlive the test.
    vcl::AppScheduler().OnWrite = nullptr;
    // The live region's timer never ran.
    EXPECT_EQ(writes, std::vector<std::string>{});
}

TEST_F(Screen, DialogsAreDescribedByWhatTheyAskAndTheErrorBoxByItsMessage)
{
    Start();
    std::string question, book;
    Post(Find(Form1, QAccessible::PushButton, "Стереть всё"));
    Queue([&] {
        question = Iface(Form5)->text(QAccessible::Description).toStdString();
        Form5->BitBtn2->Click();
    });
    Pump();
    EXPECT_EQ(question, "стереть всё?");
    Post(Find(Form1, QAccessible::PushButton, "Задачник"));
    Queue([&] {
        book = Iface(Form3)->text(QAccessible::Description).toStdString();
        Form3->Close();
    });
    Pump();
    EXPECT_EQ(book, "Номер действия");
    // Windows that are not dialogs need no description.
    EXPECT_EQ(Iface(Form1)->text(QAccessible::Description).toStdString(), "");

    std::string message;
    Queue([&] {
        // The error box is not one of the program's forms, so it is found as the active modal
        // widget. Closing it lets ShowException return; if no box came up, message stays empty and
        // the check below fails.
        if (QWidget* box = QApplication::activeModalWidget()) {
            message = box->accessibleDescription().toStdString();
            box->close();
        }
    });
    Application->ShowException(vcl::Exception("'x' is not a valid floating point value"));
    EXPECT_EQ(message, "'x' is not a valid floating point value.");
}

// Every road of a screen reader into a window behind a modal one is refused,
// as the user's own input is: text edits, values, presses, pages.
TEST_F(Screen, NothingReachesAWindowBehindAModalOne)
{
    Start();
    Form1->BitBtn12->Click(); // the settings window
    Form1->Button1->Click();  // fast copy: an edit of the editor would store it
    Pump();
    // The interfaces are fetched before the modal window opens and used again inside it. The
    // slider is looked up while "Play" is in front and the radio button after the switch to
    // "Режимы", since a page's controls are offered only while it is shown.
    QAccessibleInterface* editor = Find(Form1, QAccessible::EditableText, "Текст ячейки");
    QAccessibleInterface* slider = Find(Form2, QAccessible::Slider, "Вперёд");
    QAccessibleInterface* tab = Find(Form2, QAccessible::PageTab, "Очистка");
    Press(Find(Form2, QAccessible::PageTab, "Режимы"));
    QAccessibleInterface* radio = Find(Form2, QAccessible::RadioButton, "быстрое чтение");
    ASSERT_TRUE(editor && slider && tab && radio && slider->valueInterface());
    EXPECT_TRUE(editor->state().editable);

    // Both flags start at the value the checks reject, so the test fails if the queued lambda
    // never runs.
    bool editableInside = true, taskBookEditable = false;
    std::string taskBookText;
    Post(Find(Form1, QAccessible::PushButton, "Задачник"));
    Queue([&] {
        editableInside = editor->state().editable || !editor->state().readOnly;
        editor->editableTextInterface()->insertText(0, QStringLiteral("мимо"));
        editor->editableTextInterface()->replaceText(0, 0, QStringLiteral("мимо"));
        slider->valueInterface()->setCurrentValue(7);
        Post(tab);
        Post(radio);
        // Lets the posted presses and edits arrive while the modal window is still open. Without
        // it they would come after Close(), and the test would not show that they were refused.
        Pump();
        // The task book itself takes what its user gives it.
        QAccessibleInterface* number = Find(Form3, QAccessible::EditableText, "Номер действия");
        if (number) {
            taskBookEditable = number->state().editable;
            number->editableTextInterface()->insertText(0, QStringLiteral("21"));
            Pump();
            taskBookText = Form3->Edit1->Text();
        }
        Form3->Close();
    });
    Pump();
    EXPECT_FALSE(editableInside) << "a box behind a modal window says it takes no edit";
    EXPECT_EQ(Form1->RichEdit1->Text(), "");
    EXPECT_EQ(Cells.CellText[1], "");
    // With fast copy on, an accepted edit would fill cell 1 and move on to cell 2, as the same
    // call does at the end of this test.
    EXPECT_EQ(Cells.CurrentCell, 1);
    EXPECT_EQ(Form2->TrackBar2->Position(), 1);
    EXPECT_EQ(Form2->TabbedNotebook1->PageIndex(), 0);
    EXPECT_FALSE(Form2->RadioButton2->Checked());
    EXPECT_TRUE(taskBookEditable);
    EXPECT_EQ(taskBookText, "21");

    // Once the modal window has gone the same roads work again.
    EXPECT_TRUE(editor->state().editable);
    slider->valueInterface()->setCurrentValue(7);
    EXPECT_EQ(Form2->TrackBar2->Position(), 1) << "not on the page shown";
    Press(Find(Form2, QAccessible::PageTab, "Play"));
    slider->valueInterface()->setCurrentValue(7);
    EXPECT_EQ(Form2->TrackBar2->Position(), 7);
    editor->editableTextInterface()->insertText(0, QStringLiteral("в ячейку"));
    Pump();
    EXPECT_EQ(Cells.CellText[1], "в ячейку");
    EXPECT_EQ(Cells.CurrentCell, 2);
}

// A widget goes after its control's data no longer: whatever asks about it
// while it goes (a screen reader, on every hide and destruction) finds the
// control whole or not at all.
TEST_F(Library, AWidgetGoingAwayNeverReachesItsControlsDataAfterIt)
{
    std::vector<std::string> heard;
    // The update handler is a plain function without captures, so it reaches the local list
    // through this static pointer. The pointer is cleared only after the handler has been removed.
    static std::vector<std::string>* sink = nullptr;
    sink = &heard;
    QAccessible::installUpdateHandler([](QAccessibleEvent* ev) {
        if (QAccessibleInterface* i = ev->accessibleInterface(); i && i->isValid())
            sink->push_back(i->text(QAccessible::Name).toStdString());
    });
    QAccessible::setActive(true);
    auto* face = Face(0, 0, 81, 30);
    // Long texts do not fit a string's inline storage, so they are separate allocations, and a
    // read after their release is more likely to show up as a damaged name.
    face->SetAccessibleName(std::string(200, 'x'));
    auto* edit = Put<TEdit>(0, 40, 100, 20);
    edit->SetText(std::string(300, 'y'));
    form->Show();
    Pump();
    // Asking once makes sure that both widgets have live accessible interfaces before they are
    // deleted.
    Iface(face)->text(QAccessible::Name);
    Iface(edit)->text(QAccessible::Value);
    delete face;
    delete edit;
    Pump();
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::setActive(false);
    sink = nullptr;
    // The edit was given no name, so an empty string is allowed beside the full 200 letters. A
    // shorter or altered name would mean that the control was read while half gone.
    for (const std::string& name : heard) EXPECT_TRUE(name.empty() || name == std::string(200, 'x')) << name;
}

} // namespace
} // namespace testing_support
