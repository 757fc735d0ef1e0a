// The settings window driven as a person drives it: opened from the main
// window, pages switched by their tabs, buttons clicked, sliders dragged, keys
// pressed wherever the keyboard focus is.
#pragma once
#include <QApplication>
#include <QSlider>
#include <QTabBar>
#include <QTest>

#include "Fixture.h"
#include "Unit1.h"
#include "Unit2.h"

namespace testing_support {

// "Опции": the pointer onto its face on the main window, then a click.
inline void OpenSettings()
{
    HoverClick(Form1, Form1->BitBtn11->Left() + 40, Form1->BitBtn11->Top() + 15);
    Pump();
}

inline void ShowPage(int index)
{
    QTabBar* tabs = W(Form2->TabbedNotebook1)->findChild<QTabBar*>();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    Pump();
}

// The notebook page a control sits on, or -1 for the window's own controls.
inline int PageOf(const vcl::TControl* c)
{
    for (; c && c->Parent(); c = c->Parent())
        if (c->Parent() == Form2->TabbedNotebook1)
            for (int i = 0; i < Form2->TabbedNotebook1->PageCount(); ++i)
                if (Form2->TabbedNotebook1->Page(i) == c) return i;
    return -1;
}

// A click on a control of the settings window, its page brought to the
// front first. Radio buttons are clicked on their round mark.
inline void Press(const vcl::TControl* c)
{
    if (const int page = PageOf(c); page >= 0 && Form2->TabbedNotebook1->PageIndex() != page) ShowPage(page);
    if (dynamic_cast<const vcl::TRadioButton*>(c))
        MouseClick(c, 6, c->Height() / 2);
    else
        MouseClick(c, c->Width() / 2, c->Height() / 2);
    Pump();
}

// Dragging a slider's thumb to a position.
inline void Slide(const vcl::TTrackBar* bar, int position)
{
    static_cast<QSlider*>(W(bar))->setValue(position);
    Pump();
}

// A key as the keyboard sends it: to the focused widget, or else to the
// active window.
inline void PressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (target) QTest::keyClick(target, Qt::Key(key), mods);
    Pump();
}

} // namespace testing_support
