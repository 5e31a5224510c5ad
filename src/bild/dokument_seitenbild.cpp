#include "bild/dokument.h"

#include "basis/meldung.h"

#include <QFile>

// qpdf's smart pointers are the standard ones.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cmath>
#include <exception>

namespace bild {

// A page that is one photograph (what scanners, phones and img2pdf make) keeps it as the JPEG it
// was: handed over undecoded, it shrinks while it loads like a picture file, where poppler would
// decode all of its pixels for every size drawn. qpdf reads the page's few objects without
// decoding anything.
namespace dokument {

namespace {

// The page's content, told by its operators: at most one transformation and one picture drawn,
// within an optional save and restore of the state. Anything else (text, paths, a second
// picture, colours) is drawn by poppler.
class einzelbild final : public QPDFObjectHandle::ParserCallbacks
{
public:
    bool passt() const { return gut && !name.empty() && matrix.size() == 6; }
    std::string name;
    std::vector<double> matrix;

private:
    void handleObject(QPDFObjectHandle obj) override
    {
        if (!gut)
            return;
        if (!obj.isOperator()) {
            operanden.push_back(obj);
            if (operanden.size() > 6) {
                gut = false;
                terminateParsing();
            }
            return;
        }
        const std::string op = obj.getOperatorValue();
        if (op == "q" || op == "Q") {
            gut = operanden.empty();
        } else if (op == "cm" && matrix.empty() && name.empty() && operanden.size() == 6) {
            for (QPDFObjectHandle &zahl : operanden)
                gut = gut && zahl.isNumber();
            if (gut)
                for (QPDFObjectHandle &zahl : operanden)
                    matrix.push_back(zahl.getNumericValue());
        } else if (op == "Do" && name.empty() && operanden.size() == 1 && operanden.front().isName()) {
            name = operanden.front().getName();
        } else {
            gut = false;
        }
        operanden.clear();
        // A page of text or drawings is told at its first operator: the rest of its content,
        // which may be megabytes, is not read.
        if (!gut)
            terminateParsing();
    }
    void handleEOF() override { gut = gut && operanden.empty(); }

    bool gut = true;
    std::vector<QPDFObjectHandle> operanden;
};

// Collects a stream's bytes as they come: one copy of a photo's JPEG, not two.
class inBytes final : public Pipeline
{
public:
    explicit inBytes(QByteArray &ziel) : Pipeline("bytes", nullptr), bytes(ziel) {}
    void write(unsigned char const *daten, size_t laenge) override { bytes.append(reinterpret_cast<const char *>(daten), qsizetype(laenge)); }
    void finish() override {}

private:
    QByteArray &bytes;
};

bool nahe(double a, double b)
{
    return std::abs(a - b) <= 0.01;
}

// RGB or grey, plain or with a profile (which a camera's JPEG carries itself, as img2pdf copies it).
bool rgbOderGrau(QPDFObjectHandle farben)
{
    if (farben.isNameAndEquals("/DeviceRGB") || farben.isNameAndEquals("/DeviceGray"))
        return true;
    if (!farben.isArray() || farben.getArrayNItems() != 2 || !farben.getArrayItem(0).isNameAndEquals("/ICCBased"))
        return false;
    QPDFObjectHandle profil = farben.getArrayItem(1);
    if (!profil.isStream())
        return false;
    QPDFObjectHandle n = profil.getDict().getKey("/N");
    return n.isInteger() && (n.getIntValue() == 3 || n.getIntValue() == 1);
}

// A JPEG shown as PDF shows it: 8-bit RGB or grey, no masks, no decode ranges, no second filter,
// not in a layer that a viewer may hide.
bool schlichtesJpeg(QPDFObjectHandle bild)
{
    if (!bild.isStream())
        return false;
    QPDFObjectHandle d = bild.getDict();
    QPDFObjectHandle filter = d.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1)
        filter = filter.getArrayItem(0);
    QPDFObjectHandle tiefe = d.getKey("/BitsPerComponent");
    return d.getKey("/Subtype").isNameAndEquals("/Image") && filter.isNameAndEquals("/DCTDecode")
           && rgbOderGrau(d.getKey("/ColorSpace")) && tiefe.isInteger()
           && tiefe.getIntValue() == 8 && !d.hasKey("/DecodeParms") && !d.hasKey("/Decode") && !d.hasKey("/SMask")
           && !d.hasKey("/Mask") && !d.hasKey("/ImageMask") && !d.hasKey("/OC");
}

QByteArray bildDerSeite(QPDFPageObjectHelper seite, QSize groesse)
{
    QPDFObjectHandle drehung = seite.getAttribute("/Rotate", false);
    if (drehung.isInteger() && drehung.getIntValue() % 360 != 0)
        return {};
    QPDFObjectHandle anmerkungen = seite.getObjectHandle().getKey("/Annots");
    if (anmerkungen.isArray() && anmerkungen.getArrayNItems() > 0)
        return {};
    einzelbild inhalt;
    seite.parseContents(&inhalt);
    if (!inhalt.passt())
        return {};
    // The picture covers the visible page exactly, upright and unmirrored.
    const QPDFObjectHandle::Rectangle r = seite.getCropBox(false).getArrayAsRectangle();
    const std::vector<double> &m = inhalt.matrix;
    const double breite = r.urx - r.llx, hoehe = r.ury - r.lly;
    if (!(nahe(m[1], 0) && nahe(m[2], 0) && nahe(m[0], breite) && nahe(m[3], hoehe) && nahe(m[4], r.llx) && nahe(m[5], r.lly)))
        return {};
    // The page asked for is this one: its proportions are the target's.
    if (breite <= 0 || hoehe <= 0 || std::abs(breite / hoehe - double(groesse.width()) / groesse.height()) > 0.02 * breite / hoehe)
        return {};
    QPDFObjectHandle bilder = seite.getAttribute("/Resources", false).getKey("/XObject");
    if (!bilder.isDictionary())
        return {};
    QPDFObjectHandle bild = bilder.getKey(inhalt.name);
    if (!schlichtesJpeg(bild))
        return {};
    QByteArray roh;
    if (QPDFObjectHandle laenge = bild.getDict().getKey("/Length"); laenge.isInteger() && laenge.getIntValue() > 0)
        roh.reserve(qsizetype(laenge.getIntValue()));
    inBytes ziel(roh);
    if (!bild.pipeStreamData(&ziel, nullptr, 0, qpdf_dl_none, true))
        return {};
    return roh;
}

} // namespace

QByteArray seitenbild(const QString &pfad, int blatt, QSize groesse)
{
    if (blatt < 0 || groesse.isEmpty())
        return {};
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(QFile::encodeName(pfad).constData());
        std::vector<QPDFPageObjectHelper> seiten = QPDFPageDocumentHelper(pdf).getAllPages();
        if (std::size_t(blatt) >= seiten.size())
            return {};
        // poppler leaves out an entry of the page tree that is no page, qpdf keeps it: from there
        // on their page numbers differ, and poppler draws.
        for (std::size_t n = 0; n <= std::size_t(blatt); ++n)
            if (!seiten[n].getObjectHandle().isDictionary())
                return {};
        return bildDerSeite(seiten[std::size_t(blatt)], groesse);
    } catch (const std::exception &x) {
        // Whatever qpdf cannot read, poppler draws or names.
        basis::fehlerMelden(QStringLiteral("%1: qpdf: %2").arg(pfad, QString::fromLocal8Bit(x.what())));
        return {};
    }
}

} // namespace dokument

} // namespace bild
