// A dialogue with the calculator written once, for a terminal and for a file of replies: the
// replies, and the screen text they must give, with '\f' where the screen is cleared.
#ifndef TESTS_DIALOGUE_H
#define TESTS_DIALOGUE_H

#include <string>
#include <vector>

#include "pty.h"

extern const char *const kPrompt[8];   // lines 1 to 8
extern const char *const kQuestion;    // "\nWould you like to quit (Q) or Edit (E) the inputs?"
extern const char *const kReportNo;    // 80, 1.0, 15, 12, 5000, 350, 85, 70, not intercooled
extern const char *const kReportYes;   // the same, intercooled to 120
extern const char *const kReportZero;  // 59, 0, 0, 0, 3000, 122, 90, 75, not intercooled
extern const char *const kReport20No;  // the first with a discharge pressure of 20
extern const char *const kReport20Yes; // the second with a discharge pressure of 20
std::string editlist(const std::string &tempman); // of the first worked example's inputs

struct Dialogue {
    enum Kind { Line, Key, Raw }; // a typed line and Enter; one key; bytes as they are
    struct Step {
        size_t upto; // the screen text up to here is shown before the reply is typed
        Kind kind;
        std::string reply;
        std::string scriptline; // for a key: its line in a file, if not the key alone
    };
    std::vector<Step> steps;
    std::string screen;
    int status = 0; // the exit status that ends it

    Dialogue &clear();
    Dialogue &text(const std::string &s);
    Dialogue &line(const std::string &prompt, const std::string &reply);
    // A key; from a file its line is line (the key alone when empty).
    Dialogue &key(const std::string &prompt, const std::string &key, const std::string &line = "");
    // Bytes typed as they are once prompt shows (in line mode, or in one-key mode with kind
    // Key), which make the terminal show shown; a file gets them as they are too.
    Dialogue &typed(const std::string &prompt, const std::string &bytes, const std::string &shown,
                    Kind mode = Line);
    Dialogue &eof(const std::string &prompt);    // Ctrl-D at a number, or the end of the file
    Dialogue &eofkey(const std::string &prompt); // the same where a key is awaited
    // The prompts of lines 1, 2, ... answered with the values in turn (as many as given).
    Dialogue &lines(const std::vector<std::string> &values);
    // The first pass with the eight replies and the intercooled answer (and line 10 after a
    // yes), up to the clearing before the report.
    Dialogue &firstpass(const std::vector<std::string> &values, const std::string &cooled,
                        const std::string &line10 = "");
    Dialogue &report(const char *report, const std::string &quitkey, const std::string &line = "");

    std::string terminal() const; // the bytes a terminal shows
    std::string scripted() const; // the bytes of a scripted run
    std::string script() const;   // the replies as a file
    std::string run(int &status,
                    const PtyStart &start = PtyStart()) const; // at a terminal: the transcript
    std::string run(Pty &pty, int &status) const;              // on a terminal started already
    std::string runscript(int &status) const;                  // from a file: the output
};

std::string terminalbytes(const std::string &screen);
extern const std::vector<std::string> kExample; // the first worked example's eight replies

#endif
