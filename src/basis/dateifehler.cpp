#include "basis/dateifehler.h"

#include <QFileDevice>

namespace basis {

QString dateifehlerText(const QFileDevice &d)
{
    QString text;
    switch (d.error()) {
    case QFileDevice::ResourceError:
        text = QStringLiteral("auf dem Datenträger ist kein Platz mehr");
        break;
    case QFileDevice::PermissionsError:
        text = QStringLiteral("Klangmal fehlen die Rechte dafür");
        break;
    case QFileDevice::OpenError:
        text = QStringLiteral("die Datei lässt sich nicht anlegen oder öffnen");
        break;
    case QFileDevice::ReadError:
        text = QStringLiteral("beim Lesen trat ein Fehler auf");
        break;
    case QFileDevice::NoError:
        // Written, but not kept: the disk refused the data when it was to be put on it for good.
        return QStringLiteral("die Daten ließen sich nicht auf den Datenträger bringen; vielleicht ist er voll");
    default:
        text = QStringLiteral("beim Schreiben trat ein Fehler auf");
        break;
    }
    // The system's words are set with the error; without one they would be Qt's "Unknown error".
    if (!d.errorString().isEmpty())
        text += QStringLiteral(" (%1)").arg(d.errorString());
    return text;
}

} // namespace basis
