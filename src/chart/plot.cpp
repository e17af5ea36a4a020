// What every plot draws: the grid, the axes and their ticks, the title, the legend's rows.
#include "plot.h"

#include <cmath>

namespace chart {

void grid(Out &s, const Scale &c)
{
    s << "<g class=\"grid\" stroke=\"#ddd\" stroke-width=\"0.8\">\n";
    for (long i = c.x.first(); i <= c.x.last(); ++i)
        s << "<line x1=\"" << px(c.px(c.x.at(i))) << "\" y1=\"" << px(c.top) << "\" x2=\""
          << px(c.px(c.x.at(i))) << "\" y2=\"" << px(c.top + c.height) << "\"/>\n";
    for (long i = c.y.first(); i <= c.y.last(); ++i)
        s << "<line x1=\"" << px(c.left) << "\" y1=\"" << px(c.py(c.y.at(i))) << "\" x2=\""
          << px(c.left + c.width) << "\" y2=\"" << px(c.py(c.y.at(i))) << "\"/>\n";
    s << "</g>\n";
}

void axes(Out &s, const Scale &c, Labels &labels, bool xlabels, const std::string &suffix)
{
    const double bottom = c.top + c.height;
    s << "<line class=\"axis-x" << suffix << "\" data-min=\"" << format("%.10g", c.x.lo)
      << "\" data-max=\"" << format("%.10g", c.x.hi) << "\" x1=\"" << px(c.left) << "\" y1=\""
      << px(bottom) << "\" x2=\"" << px(c.left + c.width) << "\" y2=\"" << px(bottom)
      << "\" stroke=\"black\"/>\n";
    s << "<line class=\"axis-y" << suffix << "\" data-min=\"" << format("%.10g", c.y.lo)
      << "\" data-max=\"" << format("%.10g", c.y.hi) << "\" x1=\"" << px(c.left) << "\" y1=\""
      << px(bottom) << "\" x2=\"" << px(c.left) << "\" y2=\"" << px(c.top)
      << "\" stroke=\"black\"/>\n";
    // A tick at the axis' start, then at each multiple of the step above it.
    std::vector<double> xs{c.x.lo}, ys{c.y.lo};
    for (long i = c.x.first(); i <= c.x.last(); ++i)
        xs.push_back(c.x.at(i));
    for (long i = c.y.first(); i <= c.y.last(); ++i)
        ys.push_back(c.y.at(i));
    constexpr Where kTickX[] = {{'m', 0, 18}};
    constexpr Where kTickY[] = {{'e', -8, 4}};
    std::vector<Label> placed;
    Label at;
    for (double v : xs) {
        s << "<line x1=\"" << px(c.px(v)) << "\" y1=\"" << px(bottom) << "\" x2=\"" << px(c.px(v))
          << "\" y2=\"" << px(bottom + 5) << "\" stroke=\"black\"/>\n";
        if (xlabels && labels.place(fixed(v, c.x.decimals), c.px(v), bottom, kTickX, 1, at))
            text(s, ("tick-x" + suffix).c_str(), at.x, at.y, at.anchor, at.text);
    }
    for (double v : ys) {
        s << "<line x1=\"" << px(c.left - 5) << "\" y1=\"" << px(c.py(v)) << "\" x2=\""
          << px(c.left) << "\" y2=\"" << px(c.py(v)) << "\" stroke=\"black\"/>\n";
        if (labels.place(fixed(v, c.y.decimals), c.left, c.py(v), kTickY, 1, at))
            text(s, ("tick-y" + suffix).c_str(), at.x, at.y, at.anchor, at.text);
    }
}

std::string cut(const std::string &t, double width, double size)
{
    const auto fits = static_cast<size_t>(std::max(1.0, std::floor(width / (0.62 * size))));
    size_t chars = 0, i = 0;
    for (; i < t.size(); ++i)
        if ((static_cast<unsigned char>(t[i]) & 0xC0u) != 0x80u && ++chars > fits)
            break;
    if (i == t.size())
        return t;
    // Back to the start of a character with room for the ellipsis.
    size_t end = i;
    do {
        --end;
    } while (end > 0 && (static_cast<unsigned char>(t[end]) & 0xC0u) == 0x80u);
    return t.substr(0, end) + "\xE2\x80\xA6";
}

void title(Out &s, double x, double y, double right, const std::string &title,
           const std::string &note)
{
    const std::string t = cut(title, right - x, 13);
    if (!t.empty())
        text(s, "title", x, y, 's', t, " font-weight=\"bold\" font-size=\"13\"");
    if (note.empty())
        return;
    // After the title, by the width its characters take (about).
    double used = 0;
    for (char c : t)
        used += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 0.62 * 13 : 0;
    const double at = x + used + (t.empty() ? 0 : 12);
    if (right - at > 60)
        text(s, "title-note", at, y, 's', cut(note, right - at, 11),
             " fill=\"#555\" font-size=\"11\"");
}

std::string colour(const std::vector<Series> &lines, size_t i)
{
    return lines[i].colour.empty() ? palette(i) : lines[i].colour;
}

double Legend::row(const std::string &name)
{
    const double mid = y;
    text(s, "legend", x + 24, mid + 4, 's', cut(name, right - x - 24, 11), " font-size=\"11\"");
    y += 17;
    return mid;
}

} // namespace chart
