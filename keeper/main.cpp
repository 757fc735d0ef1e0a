// zelmora: six text cells kept in memory for one run.
#include "Forms.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

int main(int, char** argv)
{
    vcl::InitApplication(argv[0]);
    try {
        Application->Initialize();
        // Created first, which makes it the main form: closing it ends Run. The other forms exist
        // before Run because the handlers reach across them.
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        Application->CreateForm(Form4);
        Application->CreateForm(Form5);
        Application->Run();
    } catch (...) {
        Application->HandleException();
    }
    vcl::DoneApplication();
    return 0;
}
