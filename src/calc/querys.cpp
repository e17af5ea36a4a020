// The input side of one pass: the edit list, the questions, the compressor state.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "console.h"
#include "turbocalc.h"

void querys(float &ptempin, float &ppresin, float &ppresout, float &ppresman, float &prpm,
            float &pcid, float &pvoleff, float &pcompreff, float &pcompratio, float &ptempout,
            float &ptempman, float &psucvac, int16_t &pcount, char &pch1)
{
    // Lines 1 to 8: the prompt and the quantity it fills.
    static const char *const prompt[8] = {
        "1. Ambient Temperature, deg F:",
        "2. Vacuum at turbo suction, in Hg:",
        "3. Turbo discharge pressure, psig:",
        "4. Intake manifold pressure, psig:",
        "5. Engine speed, RPM:",
        "6. Engine displacement, cid:",
        "7. Engine volumetric efficiency, pct:",
        "8. Turbo compression efficiency, pct:",
    };
    float *const line[8] = {&ptempin, &psucvac, &ppresout, &ppresman,
                            &prpm,    &pcid,    &pvoleff,  &pcompreff};
    int16_t numtoedit = 0; // the chosen line; only a later pass sets it

    if (pcount > 1) {
        printf("1. Ambient Temperature, deg F: %.1f\n", widen(ptempin));
        printf("2. Vacuum at turbo suction, in Hg: %.1f\n", widen(psucvac));
        printf("3. Turbo discharge pressure, psig: %.1f\n", widen(ppresout));
        printf("4. Intake manifold pressure, psig: %.1f\n", widen(ppresman));
        printf("5. Engine speed, RPM: %.0f\n", widen(prpm));
        printf("6. Engine displacement, cid: %.0f\n", widen(pcid));
        printf("7. Engine volumetric efficiency, pct: %.1f\n", widen(pvoleff));
        printf("8. Turbo compression efficiency, pct: %.1f\n", widen(pcompreff));
        printf("9. Intake manifold temperature, deg F: %.1f\n", widen(ptempman));
        printf("\n");
        askshort("Line number to edit? ", numtoedit);
    }

    for (int k = 1; k <= 8; ++k)
        if (pcount == 1 || numtoedit == k)
            askreal(prompt[k - 1], *line[k - 1]);

    // Compressor state, from the inputs as they now stand; each formula uses the stored
    // (float) result of the one before, and computes in double in between.
    const double sucvac = widen(psucvac);
    ppresin = tofloat(sucvac * -14.696 / 29.921);
    const double presin = widen(ppresin), presout = widen(ppresout);
    pcompratio = tofloat((presout + 14.7) / (presin + 14.7));
    const double compratio = widen(pcompratio), tempin = widen(ptempin);
    const double compreff = widen(pcompreff);
    ptempout =
        tofloat((std::pow(compratio, 0.263) - 1) * (tempin + 459.6) / (compreff / 100) + tempin);

    // Not intercooled (any answer but yes): the manifold sees the compressor's outlet air.
    const bool cooled = pch1 == 'y' || pch1 == 'Y';
    if (!cooled)
        ptempman = ptempout;

    if (pcount == 1 || numtoedit == 9) {
        pch1 = static_cast<char>(askkey("9. Is car intercooled?"));
        if (pch1 == 'y' || pch1 == 'Y') {
            printf("\n");
            askreal("10. Intercooler outlet temperature, deg F:", ptempman);
        } else {
            ptempman = ptempout;
        }
    }
}
