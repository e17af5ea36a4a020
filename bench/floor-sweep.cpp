// The floor for turbocalc-sweep's speed: a program that reads the same plain CSV (the eight
// inputs and tempman, no quotes, no units), computes each row with the calculator's formulas
// and float stores, and writes the sweep's columns, with printf, or with std::to_chars when
// given --to-chars. Its output is byte for byte the sweep's on such a table.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Rounds to float wherever the calculator stores one; without these roundings later figures could
// print other digits than the sweep's.
float f(double x) { return static_cast<float>(x); }

bool tochars = false;
// One row's text: put appends to it, and main empties it before each row and writes it with a
// single fwrite.
std::string out;

// Appends v to out in fixed notation. The buffer holds even the longest double: -DBL_MAX at 3
// decimals takes 1 + 309 + 1 + 3 = 314 characters.
void put(double v, int decimals)
{
    char b[340];
    if (tochars) {
        // NaN is spelled here, sign included, the way glibc's printf writes it, instead of leaving
        // the spelling to to_chars.
        if (std::isnan(v)) {
            out += std::signbit(v) ? "-nan" : "nan";
            return;
        }
        out.append(b, std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimals).ptr);
    } else {
        out.append(b, static_cast<size_t>(snprintf(b, sizeof b, "%.*f", decimals, v)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    tochars = argc > 1 && strcmp(argv[1], "--to-chars") == 0;
    static const char *const kNames[9] = {"tempin", "sucvac", "presout",  "presman", "rpm",
                                          "cid",    "voleff", "compreff", "tempman"};
    char line[4096];
    if (!fgets(line, sizeof line, stdin))
        return 1;
    int at[9]; // of each quantity, its cell
    {
        int cell = 0;
        for (char *p = strtok(line, ",\r\n"); p; p = strtok(nullptr, ",\r\n"), ++cell)
            for (int k = 0; k < 9; ++k)
                if (strcmp(p, kNames[k]) == 0)
                    at[k] = cell;
    }
    fputs("tempin,sucvac,presout,presman,rpm,cid,voleff,compreff,intercooled,presin,compratio,"
          "tempout,tempman,densityin,densityout,densityman,flowin,flowout,flowman,massflow,"
          "corrflow\n",
          stdout);
    std::string now[9];
    while (fgets(line, sizeof line, stdin)) {
        std::string cells[16];
        int n = 0;
        // Unlike the header's strtok, strcspn keeps empty cells: "a,,b" gives three cells, so the
        // positions in at still hold. Cells past the sixteenth are ignored.
        for (char *p = line, *q;; p = q + 1) {
            q = p + strcspn(p, ",\r\n");
            cells[n++].assign(p, q);
            if (*q != ',' || n == 16)
                break;
        }
        for (int k = 0; k < 9; ++k) {
            const std::string &c = at[k] < n ? cells[at[k]] : std::string();
            // An empty input cell keeps the value from the row above. Tempman is replaced even by
            // an empty cell, because empty means not intercooled.
            if (k == 8 || !c.empty())
                now[k] = c;
        }
        float v[9];
        for (int k = 0; k < 9; ++k)
            v[k] = strtof(now[k].c_str(), nullptr);
        const bool cooled = !now[8].empty();
        const double tin = v[0];
        // A vacuum of 10 gives -146.96 / 29.921 = -4.91 psig; with presout 15 the ratio is then
        // 29.7 / 9.79 = 3.03.
        const float presin = f(double(v[1]) * -14.696 / 29.921);
        const float ratio = f((double(v[2]) + 14.7) / (double(presin) + 14.7));
        const float tempout =
            f((std::pow(double(ratio), 0.263) - 1) * (tin + 459.6) / (double(v[7]) / 100) + tin);
        const float tempman = cooled ? v[8] : tempout;
        auto density = [](double p, double t) {
            return f((p + 14.7) * 29 / ((t + 459.6) * 10.73));
        };
        const float din = density(presin, tin), dout = density(v[2], tempout),
                    dman = density(v[3], tempman);
        const float mass =
            f(double(v[5]) / 2 / 1728 * double(dman) * double(v[4]) * double(v[6]) / 100);
        const float corr = f(double(mass) * std::pow((tin + 459.6) / 545, 0.5) /
                             ((double(presin) + 14.696) / 13.949));
        out.clear();
        // The eight inputs go out as text, with carried-down values filled in, so their digits are
        // not changed by a trip through float.
        for (int k = 0; k < 8; ++k)
            (out += now[k]) += ',';
        out += cooled ? "y," : "n,";
        put(presin, 1), out += ',', put(ratio, 2), out += ',', put(tempout, 1), out += ',';
        put(tempman, 1), out += ',', put(din, 3), out += ',', put(dout, 3), out += ',';
        // The volume flows are divided in double and printed without a float store.
        put(dman, 3), out += ',', put(double(mass) / din, 1), out += ',';
        put(double(mass) / dout, 1), out += ',', put(double(mass) / dman, 1), out += ',';
        put(mass, 1), out += ',', put(corr, 1), out += '\n';
        fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}
