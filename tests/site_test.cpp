// The site's frame: a table's header and rows put into the calculator's units and frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "memfile.h"
#include "table/format.h"
#include "table/table.h"
#include "units/factors.h"
#include "units/site.h"

namespace {

TEST(Site, StandardAtmosphere)
{
    EXPECT_NEAR(site::standardpressure(0), 14.696, 0.005);
    EXPECT_NEAR(site::standardpressure(5000), 12.230, 0.005);
    EXPECT_NEAR(site::standardpressure(10000), 10.108, 0.005);
}

TEST(Site, FrameKeepsAbsolutePressures)
{
    const double baro = 12.0;
    const site::Gauges local{2.0, 15.0, 13.0};
    const site::Gauges g = site::frame(baro, local);
    const double k = 14.696 / 29.921;
    EXPECT_NEAR(14.7 - g.sucvac * k, baro - 2.0 * k, 1e-12);
    EXPECT_NEAR(14.7 + g.presout, baro + 15.0, 1e-12);
    EXPECT_NEAR(14.7 + g.presman, baro + 13.0, 1e-12);
    const site::Gauges same = site::frame(14.7, local);
    EXPECT_NEAR(same.sucvac, 2.0, 1e-12);
    EXPECT_NEAR(same.presout, 15.0, 1e-12);
}

TEST(Site, DigitsOfTheNearestFloat)
{
    const double values[] = {77, 7.2519, 122.0474, 0.1, -0.5, 1e-7, 3.0e38, 14.7 - 14.696};
    for (const double v : values) {
        SCOPED_TRACE(v);
        const std::string s = format::shortest(site::held(v));
        EXPECT_EQ(strtof(s.c_str(), nullptr), static_cast<float>(v));
    }
    EXPECT_EQ(format::shortest(site::held(77)), "77");
    EXPECT_EQ(format::shortest(site::held(25.0 * 9 / 5 + 32)), "77");
    EXPECT_EQ(format::shortest(site::held(0.5 * 14.5038)), "7.2519");
}

// A table's rows through the site's frame: the header and the records given, the rows or the
// message of the first that fails.
struct Settled {
    std::vector<site::Row> rows;
    std::string why;
};

Settled settle(const std::string &text)
{
    Settled out;
    FILE *f = memfile(text);
    if (f == nullptr)
        return out;
    table::Reader reader(f);
    table::Record r;
    site::Layout layout;
    if (!reader.next(r) || !layout.read(r.cells, out.why)) {
        fclose(f);
        return out;
    }
    site::Rows rows(layout, reader.decimal());
    site::Row row;
    while (reader.next(r) && rows.next(r, row, out.why))
        out.rows.push_back(row);
    fclose(f);
    return out;
}

TEST(Site, RowsHoldTheCellsAndTheCalculatorsFloats)
{
    // A metric cell is kept as written; the calculator gets its conversion's nearest float.
    const Settled s = settle("tempin_c,sucvac_kpa,presout_bar,presman,rpm,litres,voleff,compreff,"
                             "tempman_c\n25,3.4,1.05,14,3500,2.0,90,73,45\n,,,,3500,,,,\n"
                             ",,,,,,,,\n"); // the last, of empty cells only, is no row
    ASSERT_EQ(s.why, "");
    ASSERT_EQ(s.rows.size(), 2u);
    const site::Row &r = s.rows[0];
    EXPECT_EQ(r.text[site::kTempin], "25");
    EXPECT_EQ(r.text[site::kSucvac], "3.4");
    EXPECT_EQ(r.text[site::kPresout], "1.05");
    EXPECT_EQ(r.text[site::kCid], "2.0");
    EXPECT_EQ(r.value[site::kTempin], 77.0f);
    EXPECT_EQ(r.value[site::kSucvac], static_cast<float>(3.4 * 0.29530));
    EXPECT_EQ(r.value[site::kPresout], static_cast<float>(1.05 * 14.5038));
    EXPECT_EQ(r.value[site::kPresman], 14.0f);
    EXPECT_EQ(r.value[site::kCid], static_cast<float>(2.0 * 61.0237));
    EXPECT_TRUE(r.cooled);
    EXPECT_EQ(r.tempman, 113.0f);
    // The next row keeps the inputs but not the intercooler's temperature; a row of bare
    // commas is passed over as a blank line is.
    EXPECT_EQ(s.rows[1].text, r.text);
    EXPECT_FALSE(s.rows[1].cooled);
}

TEST(Site, AMassFlowStandsInForTheVolumetricEfficiency)
{
    const Settled s = settle("tempin,sucvac,presout,presman,rpm,cid,compreff,massflow\n"
                             "80,1,15,12,5000,350,70,44.1\n");
    ASSERT_EQ(s.why, "");
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_TRUE(s.rows[0].hasmass);
    EXPECT_EQ(s.rows[0].massflow, 44.1f);
    EXPECT_EQ(settle("tempin,sucvac,presout,presman,rpm,cid,compreff\n").why,
              "no column voleff or massflow");
}

TEST(Site, ACellBeyondAFloatIsABadCell)
{
    const std::string head = "tempin,sucvac,presout,presman,rpm,cid,voleff,compreff,baro\n";
    EXPECT_EQ(settle(head + "80,1,15,12,5000,3.5e38,85,70,29.9\n").why,
              "row 1 (line 2), column cid: 3.5e38 is beyond what the calculator holds");
    // The largest float is held; the site's pressure is not one of the calculator's.
    EXPECT_EQ(settle(head + "80,1,15,12,5000,3.4e38,85,70,1e300\n").why, "");
}

} // namespace

// The factors the README and the man pages (as built) state are the program's own: each statement
// of a factor, wherever it stands, gives the value of the one table's constant.
TEST(Factors, TheDocsStateTheTablesFactors)
{
    std::string docs;
    for (const std::string &name : {std::string(TURBOCALC_SOURCE) + "/README.md",
                                    std::string(TURBOCALC_BUILD) + "/turbocalc-sweep.1",
                                    std::string(TURBOCALC_BUILD) + "/turbocalc-log.1",
                                    std::string(TURBOCALC_BUILD) + "/turbocalc.1"}) {
        FILE *f = fopen(name.c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        char buf[4096];
        size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            docs.append(buf, n);
        fclose(f);
    }
    // Troff's unbreakable spaces and line ends read as the spaces they show.
    docs = std::regex_replace(docs, std::regex(R"(\\ |\n)"), " ");
    struct Factor {
        const char *statement; // its number in the first group
        double value;
    };
    const Factor factors[] = {
        {R"(1 bar = ([0-9.]+) ?psi)", units::kBarPsi},
        {R"(1 kPa = ([0-9.]+) ?psi)", units::kKpaPsi},
        {R"(1 kPa (?:of vacuum )?= ([0-9.]+) ?in ?Hg)", units::kKpaInhg},
        {R"(1 (?:litre|L) = ([0-9.]+) cubic inches)", units::kLitreCid},
    };
    for (const Factor &f : factors) {
        SCOPED_TRACE(f.statement);
        const std::regex re(f.statement);
        int seen = 0;
        for (auto m = std::sregex_iterator(docs.begin(), docs.end(), re);
             m != std::sregex_iterator(); ++m, ++seen)
            EXPECT_EQ(std::stod((*m)[1].str()), f.value) << (*m)[0].str();
        EXPECT_GT(seen, 0) << "no document states it";
    }
}
