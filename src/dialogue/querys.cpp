// The input side of one pass: the edit list, the questions, the compressor state.
#include <cstdint>
#include <cstdio>

#include "calc/floatrule.h"
#include "calc/formulas.h"
#include "console/console.h"
#include "dialogue/turbocalc.h"

void querys(float &ptempin, float &ppresin, float &ppresout, float &ppresman, float &prpm,
            float &pcid, float &pvoleff, float &pcompreff, float &pcompratio, float &ptempout,
            float &ptempman, float &psucvac, int16_t &pcount, char &pch1)
{
    // The edit list's lines: the text, the quantity, the decimals it shows. Lines 1 to 8 are
    // asked with the same text; line 9 is the manifold temperature, which the intercooled
    // question settles.
    static const char *const text[9] = {
        "1. Ambient Temperature, deg F:",
        "2. Vacuum at turbo suction, in Hg:",
        "3. Turbo discharge pressure, psig:",
        "4. Intake manifold pressure, psig:",
        "5. Engine speed, RPM:",
        "6. Engine displacement, cid:",
        "7. Engine volumetric efficiency, pct:",
        "8. Turbo compression efficiency, pct:",
        "9. Intake manifold temperature, deg F:",
    };
    static const int decimals[9] = {1, 1, 1, 1, 0, 0, 1, 1, 1};
    float *const line[9] = {&ptempin, &psucvac, &ppresout,  &ppresman, &prpm,
                            &pcid,    &pvoleff, &pcompreff, &ptempman};
    int16_t numtoedit = 0; // the chosen line; only a later pass sets it

    if (pcount > 1) {
        for (int k = 0; k < 9; ++k)
            printf("%s %.*f\n", text[k], decimals[k], widen(*line[k]));
        printf("\n");
        askshort("Line number to edit? ", numtoedit);
    }

    for (int k = 1; k <= 8; ++k)
        if (pcount == 1 || numtoedit == k)
            askreal(text[k - 1], *line[k - 1]);

    // Compressor state, from the inputs as they now stand; each formula uses the stored
    // (float) result of the one before.
    ppresin = getpresin(psucvac);
    pcompratio = getcompratio(ppresin, ppresout);
    ptempout = gettempout(ptempin, pcompratio, pcompreff);

    // Line 9, on the first pass or when chosen: the answer stays for later passes. Any answer
    // but yes is a no, and the manifold then sees the compressor's outlet air, as recomputed
    // on every pass; after a yes it keeps the intercooler outlet temperature typed on line 10.
    const bool ask9 = pcount == 1 || numtoedit == 9;
    if (ask9)
        pch1 = static_cast<char>(askkey("9. Is car intercooled?"));
    if (pch1 != 'y' && pch1 != 'Y') {
        ptempman = ptempout;
    } else if (ask9) {
        printf("\n");
        askreal("10. Intercooler outlet temperature, deg F:", ptempman);
    }
}
