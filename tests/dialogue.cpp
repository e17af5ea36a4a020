// The dialogue's texts as the calculator shows them, and a dialogue run at a terminal or from a
// file of replies.
#include "dialogue.h"

#include "process.h"

// Builds one expected conversation with the calculator and renders it for two kinds of run. The
// building calls append the expected text to screen and a step for each reply to steps, and return
// the dialogue so that they chain in the order of the conversation. From the same steps, run types
// the replies at a terminal and script writes them as a file. The expected output comes from the
// same screen, through terminal() or scripted().
const char *const kPrompt[8] = {
    "1. Ambient Temperature, deg F:",
    "2. Vacuum at turbo suction, in Hg:",
    "3. Turbo discharge pressure, psig:",
    "4. Intake manifold pressure, psig:",
    "5. Engine speed, RPM:",
    "6. Engine displacement, cid:",
    "7. Engine volumetric efficiency, pct:",
    "8. Turbo compression efficiency, pct:",
};
const char *const kQuestion = "\nWould you like to quit (Q) or Edit (E) the inputs?";
// Replies to the eight prompts in order. They give the inputs that editlist shows, with 15 coming
// back as 15.0.
const std::vector<std::string> kExample = {"80", "1.0", "15", "12", "5000", "350", "85", "70"};

// The arguments must be string literals, because the report is joined from adjacent literals when
// it is compiled.
#define REPORT_TAIL(MASS, RATIO, EFF, CORR, CID, RPM, VOL)                                         \
    "\n"                                                                                           \
    "Turbo Data\n"                                                                                 \
    "Mass Flow, lb/min: " MASS "\n"                                                                \
    "Compression Ratio : " RATIO "\n"                                                              \
    "Compression Efficiency, pct: " EFF "\n"                                                       \
    "Corrected Flow, lb/min: " CORR "\n"                                                           \
    "(Corrected to standard conditions, for use with Brennmarlow catalog)\n"                       \
    "\n"                                                                                           \
    "Engine Data\n"                                                                                \
    "Displacement, cid: " CID "\n"                                                                 \
    "Engine Speed, rpm: " RPM "\n"                                                                 \
    "Volumetric Efficiency, pct: " VOL "\n"
#define HEAD "\t\t\tTurbo Inlet\tTurbo Outlet\tIntake Manifold\n"

// The figures can be checked by hand: the ratio is (14.7 + 15) / (14.7 - 0.49) = 2.09, one inch of
// mercury being about 0.49 psi, and the manifold flow is 350 * 5000 / 3456 * 0.85 = 430.4.
const char *const kReportNo = HEAD "Pressure, psig:\t\t-0.5\t\t15.0\t\t12.0\n"
                                   "Temperature, deg F:\t80.0\t\t244.9\t\t244.9\n"
                                   "Density, lb/ft3:\t0.071\t\t0.114\t\t0.102\n"
                                   "Flow, ACFM:\t\t619.4\t\t386.9\t\t430.4\n" REPORT_TAIL(
                                       "44.1", "2.09", "70.0", "43.1", "350", "5000", "85.0");
// The manifold is at 120.0 instead of 244.9, so its air is denser and the mass flow rises from
// 44.1 to 53.6. The manifold's ACFM stays at 430.4, as it follows from displacement, speed and
// volumetric efficiency alone.
const char *const kReportYes = HEAD "Pressure, psig:\t\t-0.5\t\t15.0\t\t12.0\n"
                                    "Temperature, deg F:\t80.0\t\t244.9\t\t120.0\n"
                                    "Density, lb/ft3:\t0.071\t\t0.114\t\t0.125\n"
                                    "Flow, ACFM:\t\t753.0\t\t470.3\t\t430.4\n" REPORT_TAIL(
                                        "53.6", "2.09", "70.0", "52.4", "350", "5000", "85.0");
// With equal pressures the ratio is 1.00, so the temperature stays at 59.0 throughout. The minus
// sign of the zero inlet pressure is part of the expected text.
const char *const kReportZero = HEAD "Pressure, psig:\t\t-0.0\t\t0.0\t\t0.0\n"
                                     "Temperature, deg F:\t59.0\t\t59.0\t\t59.0\n"
                                     "Density, lb/ft3:\t0.077\t\t0.077\t\t0.077\n"
                                     "Flow, ACFM:\t\t95.3\t\t95.3\t\t95.3\n" REPORT_TAIL(
                                         "7.3", "1.00", "75.0", "6.8", "122", "3000", "90.0");
const char *const kReport20No = HEAD "Pressure, psig:\t\t-0.5\t\t20.0\t\t12.0\n"
                                     "Temperature, deg F:\t80.0\t\t284.0\t\t284.0\n"
                                     "Density, lb/ft3:\t0.071\t\t0.126\t\t0.097\n"
                                     "Flow, ACFM:\t\t586.9\t\t331.2\t\t430.4\n" REPORT_TAIL(
                                         "41.8", "2.44", "70.0", "40.8", "350", "5000", "85.0");
// Against kReportYes only the outlet column and the ratio differ: the manifold conditions are the
// same, and so is the mass flow.
const char *const kReport20Yes = HEAD "Pressure, psig:\t\t-0.5\t\t20.0\t\t12.0\n"
                                      "Temperature, deg F:\t80.0\t\t284.0\t\t120.0\n"
                                      "Density, lb/ft3:\t0.071\t\t0.126\t\t0.125\n"
                                      "Flow, ACFM:\t\t753.0\t\t424.9\t\t430.4\n" REPORT_TAIL(
                                          "53.6", "2.44", "70.0", "52.4", "350", "5000", "85.0");

// Only the ninth value varies; tempman goes in as given, so it must already be formatted as the
// program prints it.
std::string editlist(const std::string &tempman)
{
    return "1. Ambient Temperature, deg F: 80.0\n"
           "2. Vacuum at turbo suction, in Hg: 1.0\n"
           "3. Turbo discharge pressure, psig: 15.0\n"
           "4. Intake manifold pressure, psig: 12.0\n"
           "5. Engine speed, RPM: 5000\n"
           "6. Engine displacement, cid: 350\n"
           "7. Engine volumetric efficiency, pct: 85.0\n"
           "8. Turbo compression efficiency, pct: 70.0\n"
           "9. Intake manifold temperature, deg F: " +
           tempman + "\n\n";
}

namespace {
// What a key shows: Enter a carriage return, a printable character itself, the rest nothing.
std::string echo(const std::string &key)
{
    // Tested first, since a carriage return is also below 0x20 and would otherwise show nothing.
    if (key == "\r")
        return "\r";
    // Where char is signed, the lead byte of a UTF-8 character is negative and would pass for a
    // control character below 0x20.
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (key[0] == '\x1b' || c < 0x20 || c == 0x7f)
        return "";
    return key;
}
} // namespace

// The form feed only marks the place; terminalbytes and scripted each turn it into what their kind
// of run shows.
Dialogue &Dialogue::clear()
{
    screen += '\f';
    return *this;
}

Dialogue &Dialogue::text(const std::string &s)
{
    screen += s;
    return *this;
}

// The step's offset is taken after the prompt and before the echo, so a run waits for the prompt
// alone and the echo falls into the next wait. After clear(), line("A:", "80") and line("B:", "7")
// give offsets 3 and 8, and the second wait is for "80", a line end and "B:".
Dialogue &Dialogue::line(const std::string &prompt, const std::string &reply)
{
    screen += prompt;
    steps.push_back({screen.size(), Line, reply, ""});
    screen += reply + "\n";
    return *this;
}

// A non-empty line replaces the key in the script, and must bring its own line end.
Dialogue &Dialogue::key(const std::string &prompt, const std::string &k, const std::string &line)
{
    screen += prompt;
    steps.push_back({screen.size(), Key, k, line});
    screen += echo(k);
    return *this;
}

// The caller gives the echo in shown, as it need not match the bytes. Outside Key mode the bytes
// also go into the script unchanged, without an added line end.
Dialogue &Dialogue::typed(const std::string &prompt, const std::string &bytes,
                          const std::string &shown, Kind mode)
{
    screen += prompt;
    steps.push_back({screen.size(), mode == Key ? Key : Raw, bytes, mode == Key ? "" : bytes});
    screen += shown;
    return *this;
}

// Has to be the last reply, because script() stops at this step.
Dialogue &Dialogue::eof(const std::string &prompt)
{
    screen += prompt;
    steps.push_back({screen.size(), Raw, "\x04", ""});
    screen += "\n";
    status = 1;
    return *this;
}

Dialogue &Dialogue::eofkey(const std::string &prompt)
{
    key(prompt, "\x04");
    screen += "\n";
    status = 1;
    return *this;
}

// Takes at most eight values, one for each entry of kPrompt; fewer are fine.
Dialogue &Dialogue::lines(const std::vector<std::string> &values)
{
    for (size_t k = 0; k < values.size(); ++k)
        line(kPrompt[k], values[k]);
    return *this;
}

// An empty line10 means that the tenth question is not expected.
Dialogue &Dialogue::firstpass(const std::vector<std::string> &values, const std::string &cooled,
                              const std::string &line10)
{
    clear().lines(values).key("9. Is car intercooled?", cooled);
    if (!line10.empty())
        line("\n10. Intercooler outlet temperature, deg F:", line10);
    return clear();
}

Dialogue &Dialogue::report(const char *r, const std::string &quitkey, const std::string &line)
{
    text(r).key(kQuestion, quitkey, line);
    // After any key but e or E the cursor moves to a new line; on an edit the caller adds what
    // follows.
    if (quitkey != "e" && quitkey != "E")
        text("\n");
    return *this;
}

std::string terminalbytes(const std::string &screen)
{
    std::string r;
    for (const char c : screen) {
        if (c == '\f')
            r += "\x1b[H\x1b[2J";
        else if (c == '\n')
            r += "\r\n";
        else
            r += c;
    }
    return r;
}

std::string Dialogue::terminal() const { return terminalbytes(screen); }

// Where the screen would be cleared, a scripted run only goes on at a fresh line.
std::string Dialogue::scripted() const
{
    // A clear at the start, or straight after a line end, adds nothing, so two clears in a row
    // after "K?n" give a single line end.
    std::string r;
    for (const char c : screen)
        if (c != '\f')
            r += c;
        else if (!r.empty() && r.back() != '\n')
            r += '\n';
    return r;
}

std::string Dialogue::script() const
{
    std::string r;
    for (const Step &s : steps) {
        if (s.reply == "\x04")
            break; // Ctrl-D: the file ends here
        // A line of the script's own goes in verbatim. Otherwise the reply gets a line end, and
        // Enter as a key becomes an empty line, which is how a key read from a file sees Enter.
        if (!s.scriptline.empty())
            r += s.scriptline;
        else
            r += (s.kind == Key && s.reply == "\r" ? "" : s.reply) + "\n";
    }
    return r;
}

std::string Dialogue::run(int &st, const PtyStart &start) const
{
    Pty pty(start);
    return run(pty, st);
}

std::string Dialogue::run(Pty &pty, int &st) const
{
    size_t shown = 0;
    for (const Step &s : steps) {
        // Only the text since the last reply is awaited, translated to terminal bytes because the
        // offsets count characters of screen.
        const std::string wait = terminalbytes(screen.substr(shown, s.upto - shown));
        const bool ok = s.kind == Key ? pty.waitkey(wait) : pty.waitline(wait);
        if (!ok)
            break; // the transcript will show where it went astray
        // A Line reply is finished with Enter, which a terminal sends as a carriage return; keys
        // and raw bytes go out as they are.
        pty.type(s.kind == Line ? s.reply + "\r" : s.reply);
        shown = s.upto;
    }
    st = pty.finish();
    return pty.transcript();
}

std::string Dialogue::runscript(int &st) const
{
    Ran ran;
    // The leading colons pick the free function; the member of the same name would hide it here.
    const std::string out = ::runscript(script(), ran);
    st = ran.status;
    return out;
}
