#pragma once

// PDF documents for the tests: pages made by img2pdf from real photographs (the Plasma wallpapers,
// 2560 × 1600 and smaller) or from pictures the test wrote, one with a password (qpdf) and one
// without any page. For tests that link Qt Core.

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

// Writes a PDF whose pages are the pictures, in order (img2pdf embeds JPEGs as they are); false
// when img2pdf failed, which it says on stderr.
inline bool pdfSchreiben(const QString &pfad, const QStringList &bilder)
{
    return laeuft(QStringLiteral("img2pdf"), QStringList(bilder) << QStringLiteral("-o") << pfad);
}

// Such a PDF in the folder; its path, or empty when img2pdf failed.
inline QString pdfAus(const QTemporaryDir &ordner, const QString &name, const QStringList &bilder)
{
    const QString pfad = ordner.filePath(name);
    return pdfSchreiben(pfad, bilder) ? pfad : QString();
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

// A well-formed PDF whose page tree is empty.
inline QString ohneSeiten(const QTemporaryDir &ordner, const QString &name)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> stellen;
    for (const QByteArray &obj : {QByteArray("<< /Type /Catalog /Pages 2 0 R >>"), QByteArray("<< /Type /Pages /Kids [] /Count 0 >>")}) {
        stellen << pdf.size();
        pdf += QByteArray::number(stellen.size()) + " 0 obj\n" + obj + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (qsizetype s : stellen)
        pdf += QByteArray::number(s).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    const QString pfad = ordner.filePath(name);
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly) && datei.write(pdf) == pdf.size() ? pfad : QString();
}

} // namespace dokumente
