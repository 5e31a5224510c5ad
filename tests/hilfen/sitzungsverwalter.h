#pragma once

// A desktop session manager of the test's own, speaking XSMP through libSM and libICE as a
// desktop's does: the program registers with it when started with SESSION_MANAGER = adresse(),
// and the test ends the session as a logout does. For tests that link PkgConfig::SM.

#include <QSocketNotifier>
#include <QString>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

class sitzungsverwalter
{
public:
    sitzungsverwalter()
    {
        // A client gone writes into a closed socket: that is an answer here, not the test's end.
        std::signal(SIGPIPE, SIG_IGN);
        IceSetIOErrorHandler([](IceConn) {});
        char fehler[256] = {};
        if (!SmsInitialize("klangmal-test", "1", &neuerKlient, this, &nurLokal, sizeof fehler, fehler))
            return;
        int n = 0;
        if (!IceListenForConnections(&n, &zuhoerer, sizeof fehler, fehler))
            return;
        zahl = n;
        // Only the local socket is offered and served: nobody on the network talks to it.
        std::vector<IceListenObj> lokal;
        for (int i = 0; i < zahl; ++i) {
            char *adresse = IceGetListenConnectionString(zuhoerer[i]);
            if (adresse && std::strncmp(adresse, "local/", 6) == 0)
                lokal.push_back(zuhoerer[i]);
            std::free(adresse);
        }
        if (lokal.empty())
            return;
        char *liste = IceComposeNetworkIdList(int(lokal.size()), lokal.data());
        netzadresse = QString::fromLocal8Bit(liste);
        std::free(liste);
        for (IceListenObj obj : lokal) {
            IceSetHostBasedAuthProc(obj, &nurLokal);
            auto lauscher = std::make_unique<QSocketNotifier>(IceGetListenConnectionNumber(obj), QSocketNotifier::Read);
            QObject::connect(lauscher.get(), &QSocketNotifier::activated, [this, obj] { annehmen(obj); });
            melder.push_back(std::move(lauscher));
        }
    }
    ~sitzungsverwalter()
    {
        melder.clear();
        if (klient)
            SmsCleanUp(klient);
        if (verbindung) {
            IceSetShutdownNegotiation(verbindung, False);
            IceCloseConnection(verbindung);
        }
        if (zuhoerer)
            IceFreeListenObjs(zahl, zuhoerer);
    }
    sitzungsverwalter(const sitzungsverwalter &) = delete;
    sitzungsverwalter &operator=(const sitzungsverwalter &) = delete;

    // For the program's SESSION_MANAGER; empty when the manager could not listen.
    QString adresse() const { return netzadresse; }
    bool angemeldet() const { return registriert; }

    // The logout as desktops send it: every client is to save its data and its state, and may ask
    // the user when `fragen`. (A save of the state alone, SmSaveLocal, reaches no commitData.)
    void abmelden(bool fragen)
    {
        SmsSaveYourself(klient, SmSaveBoth, True, fragen ? SmInteractStyleAny : SmInteractStyleNone, False);
    }
    // The session goes on ending: the client is told to end.
    void sterben() { SmsDie(klient); }

    // What the client answered.
    bool interaktionErbeten = false;
    bool interaktionFertig = false;
    bool abmeldungAbgebrochen = false; // the client's interaction cancelled the logout
    int gesichert = -1;               // SaveYourselfDone: 1 success, 0 failure, -1 not yet

private:
    void annehmen(IceListenObj obj)
    {
        IceAcceptStatus status;
        IceConn c = IceAcceptConnection(obj, &status);
        if (!c)
            return;
        while (IceConnectionStatus(c) == IceConnectPending)
            if (IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError)
                return;
        if (IceConnectionStatus(c) != IceConnectAccepted)
            return;
        verbindung = c;
        nachrichten = std::make_unique<QSocketNotifier>(IceConnectionNumber(c), QSocketNotifier::Read);
        QObject::connect(nachrichten.get(), &QSocketNotifier::activated, [this] {
            if (verbindung && IceProcessMessages(verbindung, nullptr, nullptr) != IceProcessMessagesSuccess) {
                nachrichten.reset();
                IceSetShutdownNegotiation(verbindung, False);
                IceCloseConnection(verbindung);
                verbindung = nullptr;
                klient = nullptr;
            }
        });
    }

    static Bool nurLokal(char *rechner) { return rechner && std::strncmp(rechner, "local/", 6) == 0; }

    static Status neuerKlient(SmsConn c, SmPointer daten, unsigned long *maske, SmsCallbacks *r, char **)
    {
        auto *v = static_cast<sitzungsverwalter *>(daten);
        v->klient = c;
        *maske = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                 SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
                 SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
                 SmsGetPropertiesProcMask;
        r->register_client.callback = [](SmsConn c, SmPointer d, char *vorher) -> Status {
            std::free(vorher);
            char *id = SmsGenerateClientID(c);
            if (!id)
                return 0;
            SmsRegisterClientReply(c, id);
            std::free(id);
            static_cast<sitzungsverwalter *>(d)->registriert = true;
            return 1;
        };
        r->register_client.manager_data = v;
        r->interact_request.callback = [](SmsConn c, SmPointer d, int) {
            static_cast<sitzungsverwalter *>(d)->interaktionErbeten = true;
            SmsInteract(c);
        };
        r->interact_request.manager_data = v;
        r->interact_done.callback = [](SmsConn, SmPointer d, Bool abbrechen) {
            auto *v = static_cast<sitzungsverwalter *>(d);
            v->interaktionFertig = true;
            v->abmeldungAbgebrochen = abbrechen;
        };
        r->interact_done.manager_data = v;
        r->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {};
        r->save_yourself_request.manager_data = v;
        r->save_yourself_phase2_request.callback = [](SmsConn c, SmPointer) { SmsSaveYourselfPhase2(c); };
        r->save_yourself_phase2_request.manager_data = v;
        r->save_yourself_done.callback = [](SmsConn, SmPointer d, Bool ok) {
            static_cast<sitzungsverwalter *>(d)->gesichert = ok ? 1 : 0;
        };
        r->save_yourself_done.manager_data = v;
        r->close_connection.callback = [](SmsConn, SmPointer, int n, char **gruende) { SmFreeReasons(n, gruende); };
        r->close_connection.manager_data = v;
        r->set_properties.callback = [](SmsConn, SmPointer, int n, SmProp **p) {
            for (int i = 0; i < n; ++i)
                SmFreeProperty(p[i]);
            std::free(p);
        };
        r->set_properties.manager_data = v;
        r->delete_properties.callback = [](SmsConn, SmPointer, int n, char **namen) {
            for (int i = 0; i < n; ++i)
                std::free(namen[i]);
            std::free(namen);
        };
        r->delete_properties.manager_data = v;
        r->get_properties.callback = [](SmsConn c, SmPointer) { SmsReturnProperties(c, 0, nullptr); };
        r->get_properties.manager_data = v;
        return 1;
    }

    int zahl = 0;
    IceListenObj *zuhoerer = nullptr;
    QString netzadresse;
    std::vector<std::unique_ptr<QSocketNotifier>> melder;
    IceConn verbindung = nullptr;
    std::unique_ptr<QSocketNotifier> nachrichten;
    SmsConn klient = nullptr;
    bool registriert = false;
};
