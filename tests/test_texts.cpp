// Every text zelmora shows is writable in the Windows Cyrillic code page:
// captions, face texts, tabs, menu items, what the timers and the
// confirmation dialog put on screen, and the names screen readers say. help's
// texts are checked with its window.
#include <gtest/gtest.h>

#include <QTabBar>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Cp1251.h"
#include "KeeperFixture.h"

using namespace testing_support;

namespace {

// The check itself, on both sides of the code page's edge.
TEST(CodePage1251, TellsTheCharactersItLacks)
{
    const struct {
        std::string text;
        std::string outside;
    } cases[] = {
        {"ASCII, Ёё, А-я: АЯая, №—«»…€", ""},
        {"ЂЃЉЊЌЋЏђѓљњќћџЎўЈҐЄЇІіґєјЅѕї", ""},
        {"é", "U+00E9 "},
        {"Ω and ★", "U+03A9 U+2605 "},
        {"\xC3 broken", "U+FFFD "},
        {"\xC2\x98", "U+0098 "}, // the code page's one unassigned byte
    };
    for (const auto& c : cases) EXPECT_EQ(OutsideCp1251(c.text), c.outside) << c.text;
}

class ShownTexts : public KeeperTest {
protected:
    // Where a text was seen, and the text.
    std::vector<std::pair<std::string, std::string>> Seen;

    void Add(const std::string& where, const std::string& text) { Seen.emplace_back(where, text); }

    void Collect(TForm* form)
    {
        Add(form->Name() + " caption", form->Caption());
        Add(form->Name() + " name", form->AccessibleName());
        for (TComponent* c : form->Components()) {
            const std::string where = form->Name() + "." + c->Name();
            if (auto* control = dynamic_cast<TControl*>(c)) {
                Add(where, control->Text());
                // Screen readers say the names.
                Add(where + " name", control->AccessibleName());
            }
            if (auto* button = dynamic_cast<TBitBtn*>(c)) Add(where + " face", button->Glyph().Text);
            if (auto* item = dynamic_cast<TMenuItem*>(c)) Add(where, item->Caption);
            // The tabs' captions live in the widget only.
            if (auto* notebook = dynamic_cast<TTabbedNotebook*>(c))
                if (auto* tabs = W(notebook)->findChild<QTabBar*>())
                    for (int i = 0; i < tabs->count(); ++i) Add(where + " tab", tabs->tabText(i).toStdString());
        }
    }

    bool WasSeen(const std::string& text) const
    {
        return std::any_of(Seen.begin(), Seen.end(), [&](const auto& s) { return s.second == text; });
    }
};

TEST_F(ShownTexts, AreAllWritableInCodePage1251)
{
    Start();
    // The timers fill in the status, the cell number and the help text.
    Advance(20 * vcl::MinTimerInterval);
    for (TForm* form : std::initializer_list<TForm*>{Form1, Form2, Form3, Form4, Form5}) Collect(form);
    Cells.CellText[Cells.CurrentCell] = "текст";
    vcl::NoteActivity(); // the store changed behind the class library's back
    Advance(vcl::MinTimerInterval);
    Collect(Form1);
    // Each question, read while the dialog asks it.
    for (TButton* ask : {Form1->Button7, Form1->Button8, Form1->Button9}) {
        Queue([this] {
            Collect(Form5);
            Form5->Close();
        });
        ask->Click();
    }
    Add("title", Application->Title());

    // The walk reaches every kind of text.
    for (const std::string text : {"Zelmora", "Предыдущий", "авт. принемать", "Очистка", "Да!!!", "пуста",
                                   "заполнена", "стереть всё?", "Вперёд", "Подтверждение", HelpText})
        EXPECT_TRUE(WasSeen(text)) << text;

    for (const auto& [where, text] : Seen) EXPECT_EQ(OutsideCp1251(text), "") << where << ": " << text;
}

} // namespace
