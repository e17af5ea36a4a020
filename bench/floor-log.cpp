// The floor for turbocalc-log's speed: a program that reads the same log, splits each line at
// its commas and reads each cell of the columns turbocalc-log uses as a number (strtod), and
// nothing more. It prints the sum of what it read, so that nothing is left out.
//
//   floor-log COLUMN... < log.csv
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    static char line[1 << 16];
    if (!fgets(line, sizeof line, stdin))
        return 1;
    std::vector<bool> used;
    {
        size_t cell = 0;
        for (char *p = strtok(line, ",\r\n"); p; p = strtok(nullptr, ",\r\n"), ++cell) {
            used.resize(cell + 1);
            for (int k = 1; k < argc; ++k)
                used[cell] = used[cell] || strcmp(p, argv[k]) == 0;
        }
    }
    double sum = 0;
    long rows = 0;
    while (fgets(line, sizeof line, stdin)) {
        size_t cell = 0;
        char *p = line;
        for (;;) {
            char *end = strchr(p, ',');
            if (cell < used.size() && used[cell])
                sum += strtod(p, nullptr);
            if (end == nullptr)
                break;
            p = end + 1;
            ++cell;
        }
        ++rows;
    }
    printf("%ld rows, %.6g\n", rows, sum);
    return 0;
}
