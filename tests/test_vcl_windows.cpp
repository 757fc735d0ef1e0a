// The class library's contract as the programs rely on it, through the real
// Qt widgets on the manual clock: windows.
#include <gtest/gtest.h>


#include <memory>
#include <string>

#include "Fixture.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "VclFixture.h"

using namespace vcl;
using namespace testing_support;

namespace {

class TProbeForm;
// The test passes this variable to CreateForm, and the form's constructor compares it with its own
// address. It is global, so it outlives each test and has to be null again before the next one.
TProbeForm* ProbeForm = nullptr;

class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* owner) : TForm(owner)
    {
        // Read before anything else is built: it is true only if CreateForm stored the new form's
        // address before running this constructor.
        variableSetBeforeBuild = ProbeForm == this;
        Button = new TButton(this);
        Button->SetParent(this);
        Button->SetBounds(8, 8, 75, 25);
        // The handler reads built when it is called, not here. As built turns true on the
        // constructor's last line, completeAtCreate shows that OnCreate ran after it.
        OnCreate = [this](TObject*) { completeAtCreate = built; };
        built = true;
    }
    TButton* Button;
    bool variableSetBeforeBuild = false;
    bool built = false;
    bool completeAtCreate = false;
};

class WindowsTest : public VclTest {
protected:
    ~WindowsTest() override
    {
        // This body runs before the base fixture's destructor. A test that created neither form
        // deletes two null pointers, which does nothing.
        delete second;
        delete ProbeForm;
        ProbeForm = nullptr;
    }
    void CreateBoth()
    {
        // The order matters: the tests expect the form created first to be the main one, and
        // second to be an ordinary window.
        Application->CreateForm(ProbeForm);
        Application->CreateForm(second);
    }
    TForm* second = nullptr;
};

TEST_F(WindowsTest, CreateFormSetsTheVariableFirstAndRunsOnCreateLast)
{
    CreateBoth();
    EXPECT_TRUE(ProbeForm->variableSetBeforeBuild);
    EXPECT_TRUE(ProbeForm->completeAtCreate);
    EXPECT_EQ(Application->MainForm(), ProbeForm);
}

TEST_F(WindowsTest, ShowModalReturnsAfterTheClosingHandlerHasFinished)
{
    CreateBoth();
    auto* closer = Put<TButton>(second, 8, 8, 75, 25);
    std::string log;
    closer->OnClick = [&](TObject*) {
        log += "close;";
        second->Close();
        log += "rest;";
    };
    // Queued before ShowModal, so it runs inside the modal loop. The click is queued from there in
    // turn, which puts "idle;" ahead of "close;" in the log.
    Queue([&] {
        log += "idle;";
        Queue([&] { MouseClick(closer, 10, 10); });
    });
    const int result = second->ShowModal();
    log += "returned";
    EXPECT_EQ(log, "idle;close;rest;returned");
    // The handler sets no modal result, so a plain Close is what yields mrCancel.
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(W(second)->isVisible());
}

TEST_F(WindowsTest, CloseHidesASecondaryWindowAndQuitsThroughTheMainOne)
{
    CreateBoth();
    ProbeForm->Show();
    second->Show();
    Pump();
    second->Close();
    EXPECT_FALSE(second->Visible());
    EXPECT_FALSE(W(second)->isVisible());
    EXPECT_FALSE(Application->Terminated());

    bool terminatedInHandler = false;
    // Shared with closures that may run after this test: they outlive it.
    auto running = std::make_shared<bool>(true), fellThrough = std::make_shared<bool>(false);
    ProbeForm->Button->OnClick = [&, running, fellThrough](TObject*) {
        ProbeForm->Close();
        terminatedInHandler = Application->Terminated();
        // Posted after the quit: inside the loop only if the quit did not end it.
        Queue([running, fellThrough] {
            Queue([running, fellThrough] {
                // If a later loop delivers this closure after the test has ended, running is false
                // and it does nothing.
                if (!*running) return;
                *fellThrough = true;
                // Ends a loop that outlived the quit, so the test fails on fellThrough instead of
                // hanging.
                QCoreApplication::exit(1);
            });
        });
    };
    Queue([&] { MouseClick(ProbeForm->Button, 10, 10); });
    Application->Run();
    *running = false;
    EXPECT_TRUE(terminatedInHandler);
    EXPECT_FALSE(*fellThrough);
    // Unlike the secondary window, the main form stays visible after its Close.
    EXPECT_TRUE(ProbeForm->Visible());
    EXPECT_TRUE(W(ProbeForm)->isVisible());
}

TEST_F(VclTest, LeftAndTopPlaceTheOuterFrame)
{
    form->SetLeft(123);
    form->SetTop(45);
    EXPECT_EQ(form->Left(), 123);
    EXPECT_EQ(form->Top(), 45);
    ShowForm();
    EXPECT_EQ(form->Left(), 123);
    EXPECT_EQ(form->Top(), 45);
    // On a form already shown, the coordinates must also read back exactly as given.
    form->SetLeft(2000);
    form->SetTop(2000);
    EXPECT_EQ(form->Left(), 2000);
    EXPECT_EQ(form->Top(), 2000);
}

} // namespace
