/*
 * Renders curves that share one list of x values as a standalone SVG document. `plotsvg` fits a
 * `frame` to the ranges of the data, and ticks and curve points both pass through its mapping, so
 * they line up. `axes` leaves its text group open on purpose: the axis name and the legend inherit
 * its font, and `plotsvg` closes the group before it draws the curves.
 */
#include <cmath>
#include <cstdio>

#include "plot/plot.h"
#include "plot/plotscale.h"

namespace quintaro {

namespace {

using plotparts::range;

constexpr const char* colours[] = {"#1f5fbf", "#c0392b", "#27ae60",
                                   "#8e44ad", "#16a085", "#d68910"};

std::string px(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Text for XML: the five characters that mean something there escaped.
std::string escaped(std::string_view s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      // The cast keeps bytes from 128 up, as in UTF-8 text, from comparing as negative where char
      // is signed; they pass through unchanged.
      default:
        // No control is allowed in XML 1.0 but these three.
        if (static_cast<unsigned char>(c) >= 32 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
  return out;
}

struct frame {
  double left, top, width, height;
  range x, y;
  double atx(double v) const { return left + (v - x.low) / (x.high - x.low) * width; }
  // SVG's y grows downwards, so y.low lands on the bottom edge and y.high on `top`. Both mappings
  // divide by the span, which must not be zero.
  double aty(double v) const { return top + height - (v - y.low) / (y.high - y.low) * height; }
};

void axes(const frame& f, std::string& out) {
  out += "<g stroke=\"#444\" stroke-width=\"1\" fill=\"none\">\n<path d=\"M" + px(f.left) + " " +
         px(f.top) + " V" + px(f.top + f.height) + " H" + px(f.left + f.width) + "\"/>\n";
  // Labels are collected apart because they need a filled text group, while the tick lines stand
  // in a stroked group without fill.
  std::string labels;
  for (const double t : plotparts::ticks(f.y, 6)) {
    const double y = f.aty(t);
    out += "<path d=\"M" + px(f.left - 4) + " " + px(y) + " H" + px(f.left) + "\"/>\n";
    labels += "<text x=\"" + px(f.left - 7) + "\" y=\"" + px(y + 4) + "\" text-anchor=\"end\">" +
              escaped(plotparts::ticklabel(t)) + "</text>\n";
  }
  for (const double t : plotparts::ticks(f.x, 8)) {
    const double x = f.atx(t);
    out += "<path d=\"M" + px(x) + " " + px(f.top + f.height) + " V" + px(f.top + f.height + 4) +
           "\"/>\n";
    labels += "<text x=\"" + px(x) + "\" y=\"" + px(f.top + f.height + 18) +
              "\" text-anchor=\"middle\">" + escaped(plotparts::ticklabel(t)) + "</text>\n";
  }
  out += "</g>\n<g font-family=\"sans-serif\" font-size=\"12\" fill=\"#222\">\n" + labels;
}

}  // namespace

std::string plotsvg(const plotdata& d, int width, int height) {
  std::vector<double> ys;
  // All curves share one y axis, so its range comes from their values together.
  for (const plotcurve& c : d.curves) ys.insert(ys.end(), c.y.begin(), c.y.end());
  // An image of 640 by 400 gets a plot area from 80 to 620 across and from 36 to 356 down.
  const frame f{
      80.0, 36.0, width - 100.0, height - 80.0, plotparts::rangeof(d.x), plotparts::rangeof(ys)};
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "width=\"" +
      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
      std::to_string(width) + " " + std::to_string(height) +
      "\">\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  axes(f, out);
  out += "<text x=\"" + px(f.left + f.width) + "\" y=\"" + px(height - 8.0) +
         "\" text-anchor=\"end\">" + escaped(d.xname) + "</text>\n";
  double legendx = f.left;
  for (std::size_t c = 0; c < d.curves.size(); ++c) {
    // Colours repeat after six curves; the curve loop below takes the same index, so each line
    // matches its legend entry.
    const char* colour = colours[c % 6];
    out += "<text x=\"" + px(legendx) + "\" y=\"20\" fill=\"" + colour + "\">\u25A0 " +
           escaped(d.curves[c].name) + "</text>\n";
    // The text's drawn width is only estimated: a name of size 10 puts the next entry 100 units
    // further right.
    legendx += 30.0 + 7.0 * static_cast<double>(d.curves[c].name.size());
  }
  out += "</g>\n";
  for (std::size_t c = 0; c < d.curves.size(); ++c) {
    const auto& y = d.curves[c].y;
    std::string path;
    bool joined = false;
    for (std::size_t i = 0; i < d.x.size() && i < y.size(); ++i) {
      // A value that is not finite breaks the line: y values 1, 2, NaN, 4, 5 give two separate
      // strokes, the second starting with its own M.
      if (!std::isfinite(y[i])) {
        joined = false;
        continue;
      }
      path += (joined         ? " L"
               : path.empty() ? "M"
                              : " M") +
              px(f.atx(d.x[i])) + " " + px(f.aty(y[i]));
      joined = true;
    }
    out += "<path class=\"curve\" fill=\"none\" stroke=\"" + std::string(colours[c % 6]) +
           "\" stroke-width=\"1.5\" d=\"" + path + "\"><title>" + escaped(d.curves[c].name) +
           "</title></path>\n";
  }
  return out + "</svg>\n";
}

}  // namespace quintaro
