// The cost of large texts as the user gets it: zelmora's windows on the real
// clock, a text of 10 KB to 4 MB pasted into the editor, accepted into the
// current cell and viewed again, each until the window has painted, and the
// idle tick's comparing write of an unchanged text. Per KB each is put as a
// ratio to the 10 KB case, so 1.0 is linear growth.
// It prints figures only; the one check is that the text comes back whole.
#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchProgram.h"
#include "Forms.h"
#include "QtTestAccess.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

namespace {

using Steady = std::chrono::steady_clock;

struct TCase {
    size_t kb;
    int reps;
};
// Fewer repetitions for the large texts keep the whole run well under a minute.
constexpr TCase Cases[] = {{10, 31}, {100, 15}, {1024, 7}, {4096, 5}};
// A tick on a small text is too short for the clock alone: ticks are timed in
// batches.
constexpr int IdleBatches = 21;
constexpr int TicksPerBatch = 100;

// Cyrillic, Latin, emoji (outside the BMP, so two UTF-16 units each) and line
// breaks, cut at a character boundary just below the size asked for.
std::string MakeText(size_t bytes)
{
    static const char* const words[] = {"ячейка", "text", "😀", "Съешь же ещё этих мягких булок,", "fox",
                                        "🎉🚀", "да выпей чаю.", "ё", "The quick brown", "№42"};
    std::string s;
    s.reserve(bytes + 64);
    for (size_t line = 0; s.size() < bytes; ++line) {
        s += std::to_string(line) + ")";
        for (size_t w = 0; w < 3 + line % 7; ++w) {
            s += ' ';
            s += words[(line * 3 + w) % std::size(words)];
        }
        s += line % 5 == 4 ? "\n\n" : "\n";
    }
    size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

double MsSince(Steady::time_point t0) { return std::chrono::duration<double, std::milli>(Steady::now() - t0).count(); }

QPlainTextEdit* Editor() { return static_cast<QPlainTextEdit*>(vcl::qt::WidgetOf(Form1->RichEdit1)); }

// Until the window shows the result: pending events handled, then painted.
void Shown()
{
    QCoreApplication::processEvents();
    vcl::qt::WidgetOf(Form1)->repaint();
}

template <class F> double Timed(F&& action)
{
    const auto t0 = Steady::now();
    action();
    Shown();
    return MsSince(t0);
}

void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Require(bool ok, const char* what, size_t kb)
{
    if (ok) return;
    std::fprintf(stderr, "bench_large_text: %s (%zu KB): the text did not come back byte for byte\n", what, kb);
    std::exit(1);
}

struct TFigures {
    double paste, accept, view, idle;
};

TFigures Measure(const TCase& c)
{
    const std::string text = MakeText(c.kb * 1024);
    const QString pasted = QString::fromStdString(text); // what the clipboard hands over
    std::vector<double> paste, accept, view, idle;
    for (int rep = 0; rep < c.reps; ++rep) {
        Form1->RichEdit1->SetText("");
        Shown();
        paste.push_back(Timed([&] { Editor()->insertPlainText(pasted); }));
        accept.push_back(Timed([] { Form1->BitBtn8->Click(); }));
        Require(Cells.CellText[Cells.CurrentCell] == text, "Accept", c.kb);
        Require(Form1->RichEdit1->Text().empty(), "Accept left the editor not empty", c.kb);
        view.push_back(Timed([] { Form1->BitBtn6->Click(); }));
        Require(Form1->RichEdit1->Text() == text, "View", c.kb);
        Require(Editor()->toPlainText().toStdString() == text, "View, as the editor shows it", c.kb);
    }
    // The idle tick writes the text it already has; only the comparison runs.
    for (int b = 0; b < IdleBatches; ++b) {
        const auto t0 = Steady::now();
        for (int i = 0; i < TicksPerBatch; ++i) Form1->RichEdit1->SetText(text);
        idle.push_back(MsSince(t0) / TicksPerBatch);
    }
    Require(Form1->RichEdit1->Text() == text, "idle tick", c.kb);
    return {Median(paste), Median(accept), Median(view), Median(idle)};
}

} // namespace

int main(int, char** argv)
{
    bench::StartZelmora(argv[0]);
    Form1->Show();
    Settle(200);

    std::printf("large texts in zelmora's editor on the real clock: median ms until painted\n"
                "(idle tick: the comparing write of an unchanged text, not painted);\n"
                "per KB as a ratio to 10 KB, 1.0 = linear\n");
    std::printf("%8s %4s %9s %9s %9s %9s | %7s %7s %7s %7s\n", "size", "reps", "paste", "accept", "view",
                "idle tick", "paste", "accept", "view", "idle");
    TFigures base{};
    for (const TCase& c : Cases) {
        const TFigures f = Measure(c);
        if (c.kb == Cases[0].kb) base = f;
        const double per = double(Cases[0].kb) / double(c.kb);
        std::printf("%5zu KB %4d %9.3f %9.3f %9.3f %9.4f | %7.3f %7.3f %7.3f %7.3f\n", c.kb, c.reps, f.paste,
                    f.accept, f.view, f.idle, f.paste * per / base.paste, f.accept * per / base.accept,
                    f.view * per / base.view, f.idle * per / base.idle);
        std::fflush(stdout);
    }
    return 0;
}
