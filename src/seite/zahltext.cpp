/*
 * Turns doubles into decimal text for the page's script and reads such text back. Writing takes
 * the shortest digits that give the same double again and lays them out as plain or exponent
 * notation. Reading checks the whole text against a strict grammar before converting, so the "NaN"
 * and "Infinity" the writer can produce are refused. The comparison goes through the reader and
 * thus weighs values, not spelling.
 */
#include "seite/zahltext.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace seite {

QByteArray zahltext(double wert)
{
    // Not finite never happens for a stored position; keep the page valid script all the same.
    if (std::isnan(wert))
        return "NaN";
    if (std::isinf(wert))
        return wert < 0 ? "-Infinity" : "Infinity";

    // The shortest round-trip digits come from to_chars in scientific form ("d.ddde±XX");
    // its own choice between the forms differs from ours (1e-04 for 0.0001).
    char puffer[64];
    const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, wert, std::chars_format::scientific);
    Q_UNUSED(fehler);
    const std::string_view text(puffer, std::size_t(ende - puffer));

    const std::size_t e = text.find('e');
    const std::string_view mantisse = text.substr(0, e);
    int exponent = 0;
    // from_chars accepts no leading plus, so the one in "e+03" is skipped; a minus is left for it
    // to read.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);

    const bool negativ = mantisse.front() == '-';
    QByteArray ziffern;
    for (const char c : mantisse)
        if (c >= '0' && c <= '9')
            ziffern += c;

    // Exponents from -4 to 15 are written plainly; 1e16 keeps the form "1e+16".
    if (wert != 0 && (exponent < -4 || exponent >= 16))
        return QByteArray(text.data(), qsizetype(text.size()));

    QByteArray ergebnis;
    if (negativ)
        ergebnis += '-';
    // 0.0025 has digits "25" and exponent -3: "0.", two zeros, then "25".
    if (exponent < 0) {
        ergebnis += "0.";
        ergebnis += QByteArray(-exponent - 1, '0');
        ergebnis += ziffern;
    } else if (ziffern.size() <= exponent + 1) {
        // 1500 has digits "15" and exponent 3, so two zeros and ".0" follow: "1500.0".
        ergebnis += ziffern;
        ergebnis += QByteArray(exponent + 1 - ziffern.size(), '0');
        ergebnis += ".0";
    } else {
        ergebnis += ziffern.left(exponent + 1);
        ergebnis += '.';
        ergebnis += ziffern.mid(exponent + 1);
    }
    return ergebnis;
}

std::optional<double> zahlLesen(QByteArrayView text)
{
    // Longer than any shortest form ("-2.2250738585072014e-308" has 24 characters) by a margin.
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    qsizetype i = 0;
    const auto ziffern = [&] {
        const qsizetype von = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > von;
    };
    // This scan is needed because from_chars alone would also take "inf", "nan", ".5" or "5.".
    if (text[i] == '-')
        ++i;
    if (!ziffern())
        return std::nullopt;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!ziffern())
            return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!ziffern())
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    double wert = 0;
    const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert, std::chars_format::general);
    // A well-formed number beyond the range of double, such as "1e999", fails here.
    if (fehler != std::errc() || ende != text.data() + text.size() || !std::isfinite(wert))
        return std::nullopt;
    return wert;
}

bool zahltextPasst(QByteArrayView text, double wert)
{
    // An empty text fits every value.
    if (text.isEmpty())
        return true;
    const std::optional<double> gelesen = zahlLesen(text);
    return gelesen && *gelesen == wert;
}

} // namespace seite
