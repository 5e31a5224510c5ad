#pragma once

// PDF documents for the tests: pages made by img2pdf from real photographs (the Plasma wallpapers,
// 2560 × 1600 and smaller) or from pictures the test wrote, one with a password (qpdf), one
// without any page and one with an entry among its pages that is none. For tests that link Qt Core.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace dokumente {

// A wallpaper photograph of Debian's plasma-workspace-wallpapers, e.g. tapete("Autumn", "1280x800").
inline QString tapete(const QString &name, const QString &groesse)
{
    return QStringLiteral("/usr/share/wallpapers/%1/contents/images/%2.jpg").arg(name, groesse);
}

inline bool laeuft(const QString &programm, const QStringList &argumente)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programm, argumente);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Writes a PDF whose pages are the pictures, in order (img2pdf embeds JPEGs as they are), with
// img2pdf's `optionen` (page size, rotation); false when img2pdf failed, which it says on stderr.
inline bool pdfSchreiben(const QString &pfad, const QStringList &bilder, const QStringList &optionen = {})
{
    return laeuft(QStringLiteral("img2pdf"), optionen + bilder + QStringList{QStringLiteral("-o"), pfad});
}

// Such a PDF in the folder; its path, or empty when img2pdf failed.
inline QString pdfAus(const QTemporaryDir &ordner, const QString &name, const QStringList &bilder, const QStringList &optionen = {})
{
    const QString pfad = ordner.filePath(name);
    return pdfSchreiben(pfad, bilder, optionen) ? pfad : QString();
}

// The pages of `pdf` with those of `darueber` drawn over them (qpdf's overlay).
inline QString ueberlagert(const QTemporaryDir &ordner, const QString &name, const QString &pdf, const QString &darueber)
{
    const QString pfad = ordner.filePath(name);
    return laeuft(QStringLiteral("qpdf"), {pdf, QStringLiteral("--overlay"), darueber, QStringLiteral("--"), pfad}) ? pfad : QString();
}

// The document `pdf`, opened only with the password "geheim".
inline QString mitKennwort(const QTemporaryDir &ordner, const QString &name, const QString &pdf)
{
    const QString pfad = ordner.filePath(name);
    return laeuft(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("geheim"), QStringLiteral("geheim"),
                                           QStringLiteral("256"), QStringLiteral("--"), pdf, pfad})
               ? pfad
               : QString();
}

// A PDF of the objects 1, 2, … written by hand, object 1 its catalogue; its path, or empty.
inline QString pdfSchreiben(const QTemporaryDir &ordner, const QString &name, const QList<QByteArray> &objekte)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> stellen;
    for (const QByteArray &obj : objekte) {
        stellen << pdf.size();
        pdf += QByteArray::number(stellen.size()) + " 0 obj\n" + obj + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objekte.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype s : stellen)
        pdf += QByteArray::number(s).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objekte.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref)
           + "\n%%EOF\n";
    const QString pfad = ordner.filePath(name);
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly) && datei.write(pdf) == pdf.size() ? pfad : QString();
}

// A well-formed PDF whose page tree is empty.
inline QString ohneSeiten(const QTemporaryDir &ordner, const QString &name)
{
    return pdfSchreiben(ordner, name, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

// Four entries in the page tree: a strip far taller than wide (5 × 1000 points), one that is no
// page at all (a number), a red landscape page (200 × 100) and a blue portrait one (100 × 200).
// poppler leaves the number out: it counts four pages, the last of them missing.
inline QString mitFehlseiten(const QTemporaryDir &ordner, const QString &name)
{
    const QByteArray rot = "1 0 0 rg 0 0 200 100 re f", blau = "0 0 1 rg 0 0 100 200 re f";
    const auto strom = [](const QByteArray &inhalt) -> QByteArray { return "<< /Length " + QByteArray::number(inhalt.size()) + " >>\nstream\n" + inhalt + "\nendstream"; };
    return pdfSchreiben(ordner, name,
                        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 5 1000] /Contents 7 0 R >>", "42",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 7 0 R >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] /Contents 8 0 R >>", strom(rot), strom(blau)});
}

// One page per JPEG (of `breite` × `hoehe` pixels, drawn over 200 × 150 points), with an entry
// that is no page (a number) after the first: poppler leaves it out, qpdf keeps it.
inline QString fotosMitFehlseite(const QTemporaryDir &ordner, const QString &name, const QList<QByteArray> &jpegs, int breite, int hoehe)
{
    QList<QByteArray> objekte{"<< /Type /Catalog /Pages 2 0 R >>", {}, "<< /Length 34 >>\nstream\nq 200 0 0 150 0 0 cm /Im0 Do Q\nendstream", "42"};
    QByteArray kinder;
    for (qsizetype n = 0; n < jpegs.size(); ++n) {
        const QByteArray bild = QByteArray::number(objekte.size() + 2);
        kinder += QByteArray::number(objekte.size() + 1) + " 0 R " + (n == 0 ? "4 0 R " : "");
        objekte << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 150] /Contents 3 0 R /Resources << /XObject << /Im0 " + bild
                       + " 0 R >> >> >>";
        objekte << "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(breite) + " /Height " + QByteArray::number(hoehe)
                       + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(jpegs[n].size())
                       + " >>\nstream\n" + jpegs[n] + "\nendstream";
    }
    objekte[1] = "<< /Type /Pages /Kids [" + kinder + "] /Count " + QByteArray::number(jpegs.size() + 1) + " >>";
    return pdfSchreiben(ordner, name, objekte);
}

} // namespace dokumente
