// The table reader (src/table): a table of CSV forms and what each reads as.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "memfile.h"
#include "table/format.h"
#include "table/table.h"

namespace {

// Checks the table reader, its number parser and the site's unit conversions against literal texts
// and the results expected of them. The texts are read through in-memory streams, so each input
// stands beside its expectation. readall runs a whole text through table::Reader and gathers the
// records; settle goes a layer further, giving the first record to site::Layout as the header and
// the later ones to site::Rows. Cells are compared exactly, pressures worked out in double within
// a tolerance, and the values handed to the calculator as exact floats.
struct Read {
    std::vector<std::vector<std::string>> records;
    std::vector<long> lines;
    int toolong = -1; // of the last record
    bool open = false;
    char separator = 0;
};

Read readall(const std::string &text)
{
    Read out;
    FILE *f = memfile(text);
    if (f == nullptr)
        return out;
    table::Reader reader(f);
    table::Record r;
    while (reader.next(r)) {
        out.records.push_back(r.cells);
        out.lines.push_back(r.line);
        // Overwritten on each turn, so toolong and open tell of the last record only; a test puts
        // the record it asks about at the end of its text.
        out.toolong = r.toolong;
        out.open = r.open;
    }
    out.separator = reader.separator();
    fclose(f);
    return out;
}

using Cells = std::vector<std::vector<std::string>>;

struct Case {
    const char *what;
    std::string text;
    Cells records;
    std::vector<long> lines;
    char separator;
};

TEST(TableReader, FormsSpreadsheetsWrite)
{
    const std::string bom = "\xef\xbb\xbf";
    // The UTF-16 texts give their length, 22 and 19 bytes, because a zero byte would end a plain
    // literal. The pair d83d de00 is one character: 0x10000 + (0x3d << 10) + 0x200 = 0x1f600, the
    // four bytes f0 9f 98 80 in UTF-8. A lone surrogate or a last odd byte reads as U+FFFD, ef bf
    // bd. Some literals are split so that a hex or octal escape does not swallow the character
    // after it.
    const Case cases[] = {
        {"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}, ','},
        {"CR LF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}, ','},
        {"lone CR", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}, {1, 2}, ','},
        {"no line end at the end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}, ','},
        {"byte-order mark", bom + "rpm,b\n1,2\n", {{"rpm", "b"}, {"1", "2"}}, {1, 2}, ','},
        {"a mark's first byte alone stays",
         "\xef"
         "a,b\n",
         {{"\xef"
           "a",
           "b"}},
         {1},
         ','},
        {"blanks around cells", "  a ,\tb\t\n 1 , 2 \n", {{"a", "b"}, {"1", "2"}}, {1, 2}, ','},
        {"quoted cells", "\"a\",\"b\"\n\"1\", \"2\" \n", {{"a", "b"}, {"1", "2"}}, {1, 2}, ','},
        {"a comma and a doubled quote inside quotes",
         "a,b\n\"1,5\",\"say \"\"x\"\"\"\n",
         {{"a", "b"}, {"1,5", "say \"x\""}},
         {1, 2},
         ','},
        {"a line end inside quotes",
         "a,b\n\"x\r\ny\",2\n3,4\n",
         {{"a", "b"}, {"x\ny", "2"}, {"3", "4"}},
         {1, 2, 4},
         ','},
        {"comments and blank lines",
         "# head\n\na,b\n  # note\n\r\n1,2\n",
         {{"a", "b"}, {"1", "2"}},
         {3, 6},
         ','},
        {"empty cells",
         "a,b,c\n,,1\n1,,\n",
         {{"a", "b", "c"}, {"", "", "1"}, {"1", "", ""}},
         {1, 2, 3},
         ','},
        // A spreadsheet's row whose cells were cleared is passed over as a blank line is.
        {"a row of bare commas",
         "a,b,c\n1,2,3\n,,\n\"\", ,\"\"\n4,5,6\n",
         {{"a", "b", "c"}, {"1", "2", "3"}, {"4", "5", "6"}},
         {1, 2, 5},
         ','},
        {"a header of bare commas", ",,\na,b\n", {{"a", "b"}}, {2}, ','},
        {"tabs between cells",
         "a\tb c\tc\n1\t\t3\n\t2\t\n",
         {{"a", "b c", "c"}, {"1", "", "3"}, {"", "2", ""}},
         {1, 2, 3},
         '\t'},
        {"a tab beside commas is a blank",
         "a,\tb\t\n1\t,2\n",
         {{"a", "b"}, {"1", "2"}},
         {1, 2},
         ','},
        // A spreadsheet's "Unicode text": UTF-16 with its mark, read as UTF-8.
        {"UTF-16 little-endian",
         std::string("\xff\xfe"
                     "a\0\t\0\xb0\0"
                     "C\0\n\0"
                     "1\0\t\0\x3d\xd8\x00\xde\n\0",
                     22),
         {{"a", "\xc2\xb0"
                "C"},
          {"1", "\xf0\x9f\x98\x80"}},
         {1, 2},
         '\t'},
        {"UTF-16 big-endian, a lone surrogate and an odd last byte",
         std::string("\xfe\xff\0a\0,\xd8\x3d\0b\0\n\0"
                     "1\0,\0"
                     "2\0",
                     19),
         {{"a", "\xef\xbf\xbd"
                "b"},
          {"1", "2\xef\xbf\xbd"}},
         {1, 2},
         ','},
        {"semicolons in the header", "a;b\n1,5;2\n", {{"a", "b"}, {"1,5", "2"}}, {1, 2}, ';'},
        {"a semicolon quoted in a comma header",
         "\"a;x\",b\n1;2,3\n",
         {{"a;x", "b"}, {"1;2", "3"}},
         {1, 2},
         ','},
        {"case kept as written", "RPM,TempIn\n", {{"RPM", "TempIn"}}, {1}, ','},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = readall(c.text);
        EXPECT_EQ(r.records, c.records);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.separator, c.separator);
        EXPECT_FALSE(r.open);
        EXPECT_EQ(r.toolong, -1);
    }
}

TEST(TableReader, LongCellsAndOpenQuotes)
{
    // The limit itself is already too long: a cell of kLongest characters is reported, and one of
    // a character fewer is kept whole.
    const std::string justunder(table::kLongest - 1, '7'), atlimit(table::kLongest, '7');
    Read r = readall("a,b\n1," + justunder + "\n");
    EXPECT_EQ(r.toolong, -1);
    EXPECT_EQ(r.records.back()[1], justunder);
    r = readall("a,b\n1," + atlimit + "\n");
    // toolong is the cell's index in its record, counted from 0: the second cell here, the first
    // in the quoted case below.
    EXPECT_EQ(r.toolong, 1);
    r = readall("a,b\n\"" + atlimit + "\",2\n");
    EXPECT_EQ(r.toolong, 0);
    // The quote is never closed, so the rest of the text, line ends and comma included, becomes
    // one cell, and open reports it.
    r = readall("a,b\n1,\"2\n3,4\n");
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.records.back(), (std::vector<std::string>{"1", "2\n3,4\n"}));
}

// Every record as read through a stream of the given buffering (_IOFBF with size, _IONBF), the
// reader set to look for a header (fixed on the third record) where search is set: what it
// reads, field by field, as one text to compare.
std::string recordsread(const std::string &text, int mode, size_t size, bool search)
{
    FILE *f = memfile(text);
    if (f == nullptr)
        return "";
    static char buf[64];
    setvbuf(f, mode == _IONBF ? nullptr : buf, mode, size);
    table::Reader reader(f);
    if (search)
        reader.search();
    std::string out;
    table::Record r;
    for (int n = 1; reader.next(r); ++n) {
        out += std::to_string(r.line) + " " + std::to_string(r.toolong) + (r.open ? " open" : "") +
               " [" + r.raw + "] " + std::to_string(r.sep) + ":";
        for (const std::string &cell : r.cells)
            out += " <" + cell + ">";
        out += "\n";
        if (search && n == 3)
            reader.fix(r.sep);
    }
    fclose(f);
    return out + "separator " + std::to_string(reader.separator());
}

// Lines read straight from the stream's buffer read as they do a byte at a time: on random
// tables of the characters that matter (quotes, both line ends, blanks, comments, both
// separators, NULs, cells about the longest), through a full buffer, one of a few bytes that
// cuts lines anywhere, and none.
TEST(TableReader, BufferedAsByteAtATime)
{
    std::mt19937 random(28);
    const std::string alphabet("a1.; \t,\"\r\n#\0", 12);
    for (int k = 0; k < 3000; ++k) {
        std::string text = k % 3 == 0 ? "a;b\n" : k % 3 == 1 ? "a\tb\n" : "a,b\n";
        const size_t n = random() % 60;
        for (size_t i = 0; i < n; ++i) {
            if (random() % 400 == 0)
                text.append(table::kLongest - 3 + random() % 5, '7');
            else
                text += alphabet[random() % alphabet.size()];
        }
        for (const bool search : {false, true}) {
            const std::string bytewise = recordsread(text, _IONBF, 0, search);
            EXPECT_EQ(recordsread(text, _IOFBF, 64, search), bytewise) << k << " " << text;
            EXPECT_EQ(recordsread(text, _IOFBF, 5, search), bytewise) << k << " " << text;
        }
        if (HasFailure())
            break;
    }
}

// A header that is no valid UTF-8 is Windows-1252, as a logger on Windows writes it.
TEST(TableReader, TextAsUtf8)
{
    EXPECT_EQ(table::utf8("IAT (\xc2\xb0"
                          "C)"),
              "IAT (\xc2\xb0"
              "C)");
    // A lone b0 is not valid UTF-8, so it is taken as the Windows-1252 degree sign, U+00B0,
    // written c2 b0. The literal is split before the C, which is a hex digit and would join the
    // escape.
    EXPECT_EQ(table::utf8("IAT (\xb0"
                          "C)"),
              "IAT (\xc2\xb0"
              "C)");
    // By Windows-1252, 80 is U+20AC, 9f is U+0178 and ff is U+00FF; 81 has no character there and
    // becomes U+FFFD.
    EXPECT_EQ(table::utf8("\x80 \x9f \x81 \xff"), "\xe2\x82\xac \xc5\xb8 \xef\xbf\xbd \xc3\xbf");
    // Overlong forms, surrogates and cut sequences are no UTF-8.
    for (const char *bad :
         {"\xc0\xb0", "\xe0\x80\xb0", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"})
        EXPECT_NE(table::utf8(bad), bad) << bad;
    // Valid four-byte UTF-8 comes back unchanged, unlike the malformed forms above.
    EXPECT_EQ(table::utf8("\xf0\x9f\x98\x80"), "\xf0\x9f\x98\x80");
}

// A log's reader looks for its header under a preamble: each record a candidate with its own
// separator, until the log fixes one.
TEST(TableReader, HeaderCandidates)
{
    const std::string text = "Logger 1.0; build 7\nTime,RPM\n0,1;5\n";
    FILE *f = memfile(text);
    ASSERT_NE(f, nullptr);
    table::Reader reader(f);
    // Asked for before the first record is read. The preamble line is then split at its semicolon
    // and the next line at its comma, each by what it holds itself.
    reader.search();
    table::Record r;
    ASSERT_TRUE(reader.next(r));
    EXPECT_EQ(r.sep, ';');
    EXPECT_EQ(r.raw, "Logger 1.0; build 7");
    ASSERT_TRUE(reader.next(r));
    EXPECT_EQ(r.sep, ',');
    EXPECT_EQ(r.cells, (std::vector<std::string>{"Time", "RPM"}));
    // From here the separator no longer depends on the line: "0,1;5" is split at the comma alone,
    // and raw is no longer filled.
    reader.fix(',');
    ASSERT_TRUE(reader.next(r));
    EXPECT_EQ(r.cells, (std::vector<std::string>{"0", "1;5"}));
    EXPECT_TRUE(r.raw.empty());
    table::Reader::split("a;b,c", ';', r);
    EXPECT_EQ(r.cells, (std::vector<std::string>{"a", "b,c"}));
    fclose(f);
}

// A quote opens a quoted cell at a cell's start only: the 3" of free text opens none, and a
// quoted cell's doubled quote does not close it; the bytes read ahead of a reader come first.
TEST(TableReader, QuotesInHeaderCandidates)
{
    const std::string text = "Car: 3\" downpipe, \"a \"\"b\"\", c\"\n\"x\ny\";z\nTime,RPM\n";
    const std::string rest = text.substr(3);
    FILE *f = memfile(rest);
    ASSERT_NE(f, nullptr);
    table::Reader reader(f, text.substr(0, 3));
    reader.search();
    table::Record r;
    const struct {
        long line;
        std::vector<std::string> cells;
    } want[] = {{1, {"Car: 3\" downpipe", "a \"b\", c"}}, {2, {"x\ny", "z"}}, {4, {"Time", "RPM"}}};
    for (const auto &w : want) {
        ASSERT_TRUE(reader.next(r));
        EXPECT_EQ(r.line, w.line);
        EXPECT_EQ(r.cells, w.cells);
    }
    EXPECT_FALSE(reader.next(r));
    fclose(f);
}

TEST(TableReader, HeaderNames)
{
    // Blanks around the name are cut and its case lowered here; the reader itself leaves case as
    // written, as "RPM,TempIn" shows above.
    EXPECT_EQ(table::name("  TempIn_C\t"), "tempin_c");
    EXPECT_EQ(table::name("RPM"), "rpm");
}

TEST(TableReader, Numbers)
{
    struct N {
        const char *cell;
        // The one decimal mark the cell may use; the other makes it a bad cell, so "1,5" is 1.5
        // with a comma and refused with a point.
        char decimal;
        bool ok;
        double value;
    };
    // strtod alone would take inf, nan and 0x10, and would read "1e" as 1 and leave the rest; here
    // the whole cell must be a plain decimal number.
    const N cases[] = {
        {"15", '.', true, 15},   {"-0.5", '.', true, -0.5}, {"+.5", '.', true, 0.5},
        {"7.", '.', true, 7},    {"1e3", '.', true, 1000},  {"2.5E-1", '.', true, 0.25},
        {"1,5", ',', true, 1.5}, {"1,5", '.', false, 0},    {"1.5", ',', false, 0},
        {"", '.', false, 0},     {".", '.', false, 0},      {"1e", '.', false, 0},
        {"inf", '.', false, 0},  {"nan", '.', false, 0},    {"0x10", '.', false, 0},
        {"1 2", '.', false, 0},  {"--1", '.', false, 0},    {"1e+", '.', false, 0},
    };
    for (const N &c : cases) {
        SCOPED_TRACE(c.cell);
        // No case expects -1, so a success that leaves v unset shows up.
        double v = -1;
        EXPECT_EQ(table::number(c.cell, c.decimal, v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
    // The decimal comma is turned into a point.
    EXPECT_EQ(table::reply("1,5", ','), "1.5");
}

// A cell is read once: its double, and the float the calculator reads from its digits, which is
// strtof's, not the double's nearest float when the double lies halfway between two floats.
TEST(TableReader, ACellsFloatIsTheDigitsOwn)
{
    const char *const cells[] = {
        "1.000000059604644775390625000001", // just above a float midpoint whose double is it
        "1.000000059604644775390624999999", // just below it
        "1.000000059604644775390625",       // the midpoint itself: ties to even
        "+3.4028235677973366e38",           // halfway to the float's infinity
        "3.4028235e38",
        "1e39",
        "-1e39",
        "1e-50",
        "1e400",
        "-1e-400",
        "0.1",
        "-0",
        "122",
        "7.0064923216240854e-46", // half the smallest subnormal float
    };
    for (const char *cell : cells) {
        SCOPED_TRACE(cell);
        double v = -1;
        float f = -1;
        ASSERT_TRUE(table::number(cell, '.', v, &f));
        const float want = strtof(cell, nullptr);
        EXPECT_EQ(std::memcmp(&f, &want, sizeof f), 0) << f << " " << want;
        EXPECT_EQ(v, strtod(cell, nullptr));
    }
    // And on random decimals, with a comma for a mark.
    std::mt19937_64 random(7);
    for (int k = 0; k < 20000; ++k) {
        char cell[64];
        const double x = std::ldexp(static_cast<double>(random() % 100000000),
                                    static_cast<int>(random() % 80) - 60);
        snprintf(cell, sizeof cell, "%.*g", 6 + static_cast<int>(random() % 12), x);
        std::string comma = cell;
        for (char &c : comma)
            if (c == '.')
                c = ',';
        double v = -1;
        float f = -1;
        ASSERT_TRUE(table::number(comma, ',', v, &f)) << comma;
        EXPECT_EQ(f, strtof(cell, nullptr)) << cell;
        EXPECT_EQ(v, strtod(cell, nullptr)) << cell;
    }
}

} // namespace
